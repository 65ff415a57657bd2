#pragma once
// Buffered reading of lines and writing of text on plain file descriptors:
// a million requests should cost their parsing, not the library's streams.

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The longest line read as one request; a longer one is reported and skipped.
inline constexpr size_t MaxLineLength = 64 * 1024;

class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line without its line feed; false at the end. `tooLong` is
    // set for a line of more than MaxLineLength bytes, of which `line` then
    // holds the beginning.
    virtual bool Next(std::string_view& line, bool& tooLong) = 0;
    // Why reading stopped early; empty when the input simply ended.
    std::string Error;
};

class FileLines : public LineSource {
public:
    explicit FileLines(int fd) : Fd(fd), Buffer(1 << 20) {}
    bool Next(std::string_view& line, bool& tooLong) override;

private:
    bool Fill();
    int Fd;
    std::vector<char> Buffer;
    std::string Head;  // the beginning of a line that was too long
    size_t Begin = 0, End = 0;
    bool Eof = false;
};

class StringLines : public LineSource {
public:
    explicit StringLines(std::vector<std::string> lines) : Lines(std::move(lines)) {}
    bool Next(std::string_view& line, bool& tooLong) override;

private:
    std::vector<std::string> Lines;
    size_t Index = 0;
};

// Text out to standard output or to a file. A file is written under a
// temporary name beside it and renamed over it by Commit, so that a failed
// run leaves an earlier file of that name as it was.
class OutputFile {
public:
    OutputFile();  // standard output
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens a temporary file for `path`; false with Error set if it cannot.
    bool Open(const std::string& path);

    // Append to Text, then call Written: it writes out once enough has gathered.
    std::string Text;
    void Written() {
        if (Text.size() >= FlushSize)
            Flush();
    }
    // Writes out everything gathered; false (Error set) once any write failed.
    bool Flush();
    // Flushes, and for a file moves it to its name; false with Error set.
    bool Commit();

    std::string Error;

private:
    static constexpr size_t FlushSize = 1 << 16;
    int Fd = 1;
    std::string Path, TempPath;
};

}  // namespace cli
