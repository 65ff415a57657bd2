#pragma once
// Buffered reading of lines and writing of text on plain file descriptors:
// a million requests should cost their parsing, not the library's streams.

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TextDecoder.h"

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

class OutputFile;

class FileLines : public LineSource {
public:
    // With `answers`, whatever is gathered there is written out whenever the
    // input has nothing more ready to read, before a read that would wait:
    // a pipe or a person typing sees each answer at once, while a file, always
    // ready, keeps the large buffers.
    explicit FileLines(int fd, OutputFile* answers = nullptr)
        : Fd(fd), Answers(answers), Buffer(new char[BufferSize]) {}
    bool Next(std::string_view& line, bool& tooLong) override;
    // The input's first bytes, at most `size`, as lines will be read,
    // without taking them: what one read gives, so that a pipe read once can
    // be looked at first and a person typing is not waited for.
    std::string_view Peek(size_t size);

private:
    bool Fill();
    void FlushBeforeWaiting();
    int Fd;
    OutputFile* Answers;
    // Left unfilled: the pages are touched only as reading reaches them.
    static constexpr size_t BufferSize = 1 << 20;
    std::unique_ptr<char[]> Buffer;
    sheetpick::TextDecoder Decoder;  // CR line ends, UTF-16
    std::string Head;                // the beginning of a line that was too long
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

// Text out to standard output or to a file. What the path names decides how:
//   "-", or the file standard output already writes to (/dev/stdout,
//   /proc/self/fd/1): standard output;
//   a device, a FIFO, a socket: opened and written in place;
//   a regular file, or none yet: written under a temporary name in the folder
//   of the real file (symbolic links followed) and renamed over it by Commit,
//   so that a failed run leaves an earlier file as it was. The new file gets
//   the earlier one's mode, and its owner and group where the process may set
//   them; a new file gets the mode of a plain create.
// Temporary files are removed when the process ends by a signal (see
// RemoveTemporariesOnSignals) or the object is destroyed uncommitted.
class OutputFile {
public:
    OutputFile();  // standard output
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes `path` ready to write, as above; false with Error set, naming
    // `option` and the path, if it cannot.
    bool Open(const std::string& option, const std::string& path);

    // Append to Text, then call Written: it writes out once enough has gathered.
    std::string Text;
    void Written() {
        if (Text.size() >= FlushSize && !Gathers)
            Flush();
    }
    // Text for standard error, after the text gathered so far: written out at
    // once, or, while gathering, kept in Aside to be written in its turn.
    void PutAside(std::string_view text);
    // Set, nothing is written: Text and Aside gather everything for their owner
    // (a part of the input named on another thread).
    bool Gathers = false;
    std::string Aside;
    // Writes out everything gathered; false (Error set) once any write failed.
    bool Flush();
    // Flushes, and for a file moves it to its name; false with Error set.
    bool Commit();
    // Whether Commit would put a new file in place of the path (a regular
    // file, or none yet), rather than write out in place.
    bool Replaces() const { return !TempPath.empty(); }

    std::string Error;

private:
    static constexpr size_t FlushSize = 1 << 16;
    bool Fail(const std::string& what, int error);
    bool OpenInPlace(const std::string& path);
    bool OpenBeside(const std::string& real, const struct stat* earlier);
    int Fd = 1;
    bool OwnFd = false;  // opened here, closed here
    int Slot = -1;       // where the signal handler finds TempPath
    std::string Option, Path, Target, TempPath;
};

// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary files
// of every OutputFile and every temporary folder held (below), then end the
// process by the same signal with its usual action (so the status says
// which). A signal ignored when the process started stays ignored. SIGXFSZ
// is ignored: a write past a file size limit fails as on a full disk.
void RemoveTemporariesOnSignals();
// Whether a progress bar is on the terminal of standard error, for the
// ending signals (a closed pipe, Ctrl-C) to clear it.
void NoteProgressBar(bool shown);

// A folder of temporary files (the layer writer's), removed with everything
// in it, two levels down, if the process ends by a signal while it is held.
void HoldTemporaryFolder(const std::string& path);
void ReleaseTemporaryFolder(const std::string& path);

}  // namespace cli
