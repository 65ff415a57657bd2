#include "TextDecoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sheetpick {

namespace {

iconv_t Handle(void* converter) {
    return static_cast<iconv_t>(converter);
}

}  // namespace

TextDecoder::~TextDecoder() {
    if (Converter != nullptr)
        iconv_close(Handle(Converter));
}

size_t TextDecoder::EndLines(char* text, size_t size) {
    if (!AfterCr && std::memchr(text, '\r', size) == nullptr)
        return size;
    size_t out = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '\n' && AfterCr) {
            AfterCr = false;
            continue;
        }
        AfterCr = c == '\r';
        text[out++] = AfterCr ? '\n' : c;
    }
    return out;
}

size_t TextDecoder::Decode(char* data, size_t size, size_t room) {
    if (Form == Kind::Bytes)
        return EndLines(data, size);
    Held.append(data, size);
    if (Form == Kind::Unknown) {
        const auto first = static_cast<unsigned char>(Held[0]);
        if (Held.size() < 2 && (first == 0xFF || first == 0xFE))
            return 0;  // perhaps the start of a byte-order mark
        const auto second = static_cast<unsigned char>(Held.size() > 1 ? Held[1] : 0);
        if (first == 0xFF && second == 0xFE)
            Form = Kind::Utf16Le;
        else if (first == 0xFE && second == 0xFF)
            Form = Kind::Utf16Be;
        else
            Form = Kind::Bytes;
        if (Form == Kind::Bytes) {
            const size_t length = Held.size();
            std::memcpy(data, Held.data(), length);
            Held.clear();
            return EndLines(data, length);
        }
        Held.erase(0, 2);
        Converter = iconv_open("UTF-8", Form == Kind::Utf16Le ? "UTF-16LE" : "UTF-16BE");
        if (Handle(Converter) == reinterpret_cast<iconv_t>(-1)) {
            Converter = nullptr;
            throw std::runtime_error("cannot convert UTF-16: iconv has no converter for it");
        }
    }
    return ConvertUtf16(data, room);
}

size_t TextDecoder::ConvertUtf16(char* data, size_t room) {
    Scratch.swap(Held);
    Held.clear();
    char* in = Scratch.data();
    size_t left = Scratch.size();
    char* out = data;
    size_t space = room;
    while (left > 0) {
        if (iconv(Handle(Converter), &in, &left, &out, &space) != static_cast<size_t>(-1))
            break;
        if (errno == EINVAL) {  // a character cut off at the end of the chunk
            Held.assign(in, left);
            break;
        }
        if (errno == EILSEQ && space > 0) {  // a lone surrogate
            *out++ = '?';
            --space;
            in += 2;
            left = left >= 2 ? left - 2 : 0;
            continue;
        }
        throw std::runtime_error("cannot convert UTF-16: no room for the text");
    }
    return EndLines(data, static_cast<size_t>(out - data));
}

size_t TextDecoder::Finish(char* data, size_t room) {
    if (Held.empty() || room < Held.size())
        return 0;
    size_t length = 0;
    if (Utf16()) {
        data[length++] = '?';  // half a character
    } else {
        std::memcpy(data, Held.data(), Held.size());
        length = Held.size();
    }
    Held.clear();
    return length;
}

}  // namespace sheetpick
