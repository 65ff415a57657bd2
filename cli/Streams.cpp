#include "Streams.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {

void FileLines::FlushBeforeWaiting() {
    if (Answers == nullptr || Answers->Text.empty())
        return;
    pollfd ready{Fd, POLLIN, 0};
    int found;
    do
        found = ::poll(&ready, 1, 0);
    while (found < 0 && errno == EINTR);
    if (found == 0)
        Answers->Flush();
}

bool FileLines::Fill() {
    FlushBeforeWaiting();
    if (Begin > 0) {
        std::memmove(Buffer.get(), Buffer.get() + Begin, End - Begin);
        End -= Begin;
        Begin = 0;
    }
    while (End < BufferSize) {
        const size_t room = BufferSize - End;
        if (sheetpick::TextDecoder::ReadSize(room) == 0)
            return true;
        const ssize_t got = ::read(Fd, Buffer.get() + End, sheetpick::TextDecoder::ReadSize(room));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Error = std::strerror(errno);
            Eof = true;
            return false;
        }
        if (got == 0) {
            End += Decoder.Finish(Buffer.get() + End, room);
            Eof = true;
            return false;
        }
        End += Decoder.Decode(Buffer.get() + End, static_cast<size_t>(got), room);
        return true;
    }
    return true;
}

std::string_view FileLines::Peek(size_t size) {
    // One read: a person typing, or a pipe fed line by line, is not waited for.
    if (End == Begin && !Eof)
        Fill();
    return std::string_view(Buffer.get() + Begin, std::min(size, End - Begin));
}

bool FileLines::Next(std::string_view& line, bool& tooLong) {
    tooLong = false;
    size_t searched = 0;  // bytes after Begin known to hold no line feed
    while (true) {
        const char* found = static_cast<const char*>(
            std::memchr(Buffer.get() + Begin + searched, '\n', End - Begin - searched));
        if (found != nullptr) {
            const size_t at = static_cast<size_t>(found - Buffer.get());
            line = std::string_view(Buffer.get() + Begin, at - Begin);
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
            Head.assign(Buffer.get() + Begin, 80);
            Begin = End;
            while (Begin < End || (!Eof && Fill())) {
                const char* end =
                    static_cast<const char*>(std::memchr(Buffer.get() + Begin, '\n', End - Begin));
                if (end != nullptr) {
                    Begin = static_cast<size_t>(end - Buffer.get()) + 1;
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
            line = std::string_view(Buffer.get() + Begin, End - Begin);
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

namespace {

// An entry as the getdents64 system call gives it (glibc declares no type).
struct linux_dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];  // runs on to its NUL
};

// Temporary files for the signal handler: fixed room, filled before a slot is
// marked taken, so that the handler reads only whole paths.
constexpr int TempSlots = 4;
char TempNames[TempSlots][PATH_MAX + 16];
std::atomic<bool> TempTaken[TempSlots];
static_assert(std::atomic<bool>::is_always_lock_free);

int TakeSlot(const std::string& path) {
    if (path.size() >= sizeof TempNames[0])
        return -1;
    for (int slot = 0; slot < TempSlots; ++slot) {
        if (TempTaken[slot].load())
            continue;
        std::memcpy(TempNames[slot], path.c_str(), path.size() + 1);
        TempTaken[slot].store(true);
        return slot;
    }
    return -1;
}

void FreeSlot(int& slot) {
    if (slot >= 0)
        TempTaken[slot].store(false);
    slot = -1;
}

// Temporary folders, held as the files are.
constexpr int FolderSlots = 2;
char FolderNames[FolderSlots][PATH_MAX + 16];
std::atomic<bool> FolderTaken[FolderSlots];

// Removes everything in the folder open as `fd`, `depth` levels down, with
// calls that are safe in a signal handler (no allocation, no stdio).
void EmptyFolder(int fd, int depth) {
    alignas(8) char buffer[4096];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        bool removed = false;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const linux_dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (entry->d_type == DT_DIR && depth > 0) {
                const int inner = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (inner >= 0) {
                    EmptyFolder(inner, depth - 1);
                    ::close(inner);
                }
                ::unlinkat(fd, name, AT_REMOVEDIR);
            } else {
                ::unlinkat(fd, name, 0);
            }
            removed = true;
        }
        if (removed)
            ::lseek(fd, 0, SEEK_SET);  // read the folder again from its start
    }
}

volatile std::sig_atomic_t ProgressBarShown = 0;

extern "C" void RemoveTemporariesAndEnd(int signal) {
    const int saved = errno;
    if (ProgressBarShown) {  // the bar goes, as when the run ends
        [[maybe_unused]] const ssize_t ignored = ::write(2, "\r\033[K", 4);
    }
    for (int slot = 0; slot < TempSlots; ++slot)
        if (TempTaken[slot].load())
            ::unlink(TempNames[slot]);
    for (int slot = 0; slot < FolderSlots; ++slot)
        if (FolderTaken[slot].load()) {
            const int fd = ::open(FolderNames[slot], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                EmptyFolder(fd, 2);
                ::close(fd);
            }
            ::rmdir(FolderNames[slot]);
        }
    errno = saved;
    ::signal(signal, SIG_DFL);
    ::raise(signal);  // delivered once the handler returns: the usual end
}

// The folder part of a path, with its slash: "a/b" -> "a/", "b" -> "".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once every symbolic link on its last part is
// followed; the file itself need not exist (a dangling link names the file
// it would create). False with errno set for a loop of links.
bool FollowLinks(std::string path, std::string& real) {
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            real = path;
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
        if (size < 0)
            return false;
        target.resize(static_cast<size_t>(size));
        path = target.starts_with('/') ? target : FolderOf(path) + target;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

void NoteProgressBar(bool shown) {
    ProgressBarShown = shown ? 1 : 0;
}

void HoldTemporaryFolder(const std::string& path) {
    if (path.size() >= sizeof FolderNames[0])
        return;
    for (int slot = 0; slot < FolderSlots; ++slot)
        if (!FolderTaken[slot].load()) {
            std::memcpy(FolderNames[slot], path.c_str(), path.size() + 1);
            FolderTaken[slot].store(true);
            return;
        }
}

void ReleaseTemporaryFolder(const std::string& path) {
    for (int slot = 0; slot < FolderSlots; ++slot)
        if (FolderTaken[slot].load() && path == FolderNames[slot])
            FolderTaken[slot].store(false);
}

void RemoveTemporariesOnSignals() {
    // Past a file size limit (ulimit -f) a write fails and is reported as a
    // full disk is, instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

OutputFile::OutputFile() {
    Text.reserve(FlushSize + 4096);
}

OutputFile::~OutputFile() {
    if (OwnFd)
        ::close(Fd);
    if (!TempPath.empty())
        ::unlink(TempPath.c_str());
    FreeSlot(Slot);
}

bool OutputFile::Fail(const std::string& what, int error) {
    Error = Option + " " + Path + ": " + what + ": " + std::strerror(error);
    return false;
}

bool OutputFile::Open(const std::string& option, const std::string& path) {
    Option = option;
    Path = path;
    if (path == "-")
        return true;
    struct stat st, out;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail("cannot write", EISDIR);
        if (::fstat(1, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino)
            return true;  // where standard output already goes
        if (!S_ISREG(st.st_mode))
            return OpenInPlace(path);
    } else if (errno != ENOENT) {
        return Fail("cannot write", errno);
    }
    std::string real;
    if (!FollowLinks(path, real))
        return Fail("cannot follow the link", errno);
    struct stat earlier;
    const bool exists = ::stat(real.c_str(), &earlier) == 0;
    return OpenBeside(real, exists ? &earlier : nullptr);
}

bool OutputFile::OpenInPlace(const std::string& path) {
    // A FIFO waits here for its reader, as the shell's ">" does.
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail("cannot open", errno);
    Fd = fd;
    OwnFd = true;
    return true;
}

bool OutputFile::OpenBeside(const std::string& real, const struct stat* earlier) {
    std::string pattern = real + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return Fail("cannot create a file in " + (FolderOf(real).empty() ? "." : FolderOf(real)),
                    errno);
    Fd = fd;
    OwnFd = true;
    TempPath = pattern;
    Target = real;
    Slot = TakeSlot(TempPath);
    // mkstemp makes the file private; give it the earlier file's mode (owner
    // first: a change of owner clears the set-user-ID bits), or a new file's.
    if (earlier != nullptr) {
        if (::fchown(fd, earlier->st_uid, earlier->st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), earlier->st_gid) != 0) {
            // Not ours to give away: the file stays the process's, as a new one would.
        }
        ::fchmod(fd, earlier->st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return true;
}

void OutputFile::PutAside(std::string_view text) {
    if (Gathers) {
        Aside.append(text);
        return;
    }
    Flush();
    [[maybe_unused]] auto ignored = ::fwrite(text.data(), 1, text.size(), stderr);
}

bool OutputFile::Flush() {
    if (Gathers)
        return Error.empty();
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
    const bool flushed = Flush();
    // Done with the buffer: give it back now, while the heap is small, not
    // after the sheet trees are freed (where a large free makes the allocator
    // sweep every small freed node once more).
    std::string().swap(Text);
    if (!flushed)
        return false;
    if (!OwnFd)
        return true;
    const int fd = Fd;
    Fd = 1;
    OwnFd = false;
    const std::string temp = std::move(TempPath);
    TempPath.clear();
    const auto fail = [&] {
        Error = "cannot write " + Path + ": " + std::strerror(errno);
        if (!temp.empty())
            ::unlink(temp.c_str());
        FreeSlot(Slot);
        return false;
    };
    if (::close(fd) != 0)
        return fail();
    if (!temp.empty() && ::rename(temp.c_str(), Target.c_str()) != 0)
        return fail();
    FreeSlot(Slot);
    return true;
}

}  // namespace cli
