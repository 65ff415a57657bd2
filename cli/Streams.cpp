#include "Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cli {

bool FileLines::Fill() {
    if (Begin > 0) {
        std::memmove(Buffer.data(), Buffer.data() + Begin, End - Begin);
        End -= Begin;
        Begin = 0;
    }
    while (End < Buffer.size()) {
        const ssize_t got = ::read(Fd, Buffer.data() + End, Buffer.size() - End);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Error = std::strerror(errno);
            Eof = true;
            return false;
        }
        if (got == 0) {
            Eof = true;
            return false;
        }
        End += static_cast<size_t>(got);
        return true;
    }
    return true;
}

bool FileLines::Next(std::string_view& line, bool& tooLong) {
    tooLong = false;
    size_t searched = 0;  // bytes after Begin known to hold no line feed
    while (true) {
        const char* found = static_cast<const char*>(
            std::memchr(Buffer.data() + Begin + searched, '\n', End - Begin - searched));
        if (found != nullptr) {
            const size_t at = static_cast<size_t>(found - Buffer.data());
            line = std::string_view(Buffer.data() + Begin, at - Begin);
            Begin = at + 1;
            if (line.size() > MaxLineLength) {
                tooLong = true;
                line = line.substr(0, 80);
            }
            return true;
        }
        searched = End - Begin;
        if (searched > MaxLineLength) {
            // Keep the beginning to quote; drop the rest up to the line feed.
            tooLong = true;
            Head.assign(Buffer.data() + Begin, 80);
            Begin = End;
            while (Begin < End || (!Eof && Fill())) {
                const char* end =
                    static_cast<const char*>(std::memchr(Buffer.data() + Begin, '\n', End - Begin));
                if (end != nullptr) {
                    Begin = static_cast<size_t>(end - Buffer.data()) + 1;
                    break;
                }
                Begin = End;
            }
            line = Head;
            return true;
        }
        // Fill moves the unread text to the front; `searched` stays right.
        if (Eof || !Fill()) {
            if (Begin == End)
                return false;
            line = std::string_view(Buffer.data() + Begin, End - Begin);
            Begin = End;
            return true;
        }
    }
}

bool StringLines::Next(std::string_view& line, bool& tooLong) {
    tooLong = false;
    if (Index == Lines.size())
        return false;
    line = Lines[Index++];
    if (line.size() > MaxLineLength) {
        tooLong = true;
        line = line.substr(0, 80);
    }
    return true;
}

OutputFile::OutputFile() {
    Text.reserve(FlushSize + 4096);
}

OutputFile::~OutputFile() {
    if (!TempPath.empty()) {
        ::close(Fd);
        ::unlink(TempPath.c_str());
    }
}

bool OutputFile::Open(const std::string& path) {
    Path = path;
    std::string pattern = path + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; give it the mode a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    Fd = fd;
    TempPath = pattern;
    return true;
}

bool OutputFile::Flush() {
    if (!Error.empty()) {
        Text.clear();
        return false;
    }
    size_t done = 0;
    while (done < Text.size()) {
        const ssize_t put = ::write(Fd, Text.data() + done, Text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            Error = std::string("cannot write ") + (Path.empty() ? "the output" : Path) + ": " +
                    std::strerror(errno);
            Text.clear();
            return false;
        }
        done += static_cast<size_t>(put);
    }
    Text.clear();
    return true;
}

bool OutputFile::Commit() {
    if (!Flush())
        return false;
    if (TempPath.empty())
        return true;
    const int fd = Fd;
    Fd = 1;
    const std::string temp = std::move(TempPath);
    TempPath.clear();
    if (::close(fd) != 0) {
        Error = "cannot write " + Path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), Path.c_str()) != 0) {
        Error = "cannot write " + Path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace cli
