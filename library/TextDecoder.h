#pragma once
// Text as it arrives from a file or a pipe, chunk by chunk, turned into
// lines that end in LF:
//  - CR LF, and a lone CR (old Mac files), end a line as LF does;
//  - text in UTF-16 with a byte-order mark (FF FE or FE FF: what Windows
//    programs save as "Unicode") is converted to UTF-8 by iconv; a lone
//    surrogate becomes "?";
//  - anything else passes through byte for byte (UTF-8, or code page 1251,
//    which the reader tells apart line by line).
// The chunk is decoded in place, so that the common case costs one scan for
// CR and no copy.

#include <cstddef>
#include <string>

namespace sheetpick {

class TextDecoder {
public:
    TextDecoder() = default;
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // How much to read into `room` free bytes so that the decoded text fits
    // there (UTF-16 grows by half, and a few bytes may be held over); 0 when
    // the room is too small to read into.
    static size_t ReadSize(size_t room) { return room < 2 * HeldMost ? 0 : (room - HeldMost) / 2; }

    // Decodes the `size` bytes just read at `data`, where `room` bytes are
    // writable (at least what ReadSize(room) allowed to read); returns how
    // many bytes of text are there now. Bytes that end in the middle of a
    // character are held over to the next chunk.
    size_t Decode(char* data, size_t size, size_t room);
    // At the end of the input: what is still held, at most a few bytes, into
    // `data` (an incomplete UTF-16 character as "?"); returns its length.
    size_t Finish(char* data, size_t room);

    // True once the input has shown itself to be UTF-16.
    bool Utf16() const { return Form == Kind::Utf16Le || Form == Kind::Utf16Be; }

private:
    static constexpr size_t HeldMost = 8;
    enum class Kind { Unknown, Bytes, Utf16Le, Utf16Be };
    size_t EndLines(char* text, size_t size);
    size_t ConvertUtf16(char* data, size_t room);

    Kind Form = Kind::Unknown;
    bool AfterCr = false;  // the last byte given out ended a line with CR
    std::string Held;      // bytes waiting for the rest of their character
    std::string Scratch;
    void* Converter = nullptr;  // iconv_t
};

}  // namespace sheetpick
