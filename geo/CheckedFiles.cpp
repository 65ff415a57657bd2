#include "CheckedFiles.h"

#include <cpl_vsi.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace sheetpick::geo {

namespace {

// Ends with a slash, as GDAL wants; the real path's own slash follows it
// only in what GDAL passes back, which is the path without this prefix.
constexpr const char* Prefix = "/vsisheetpick_checked/";

std::mutex FailuresLock;
std::map<std::string, std::string>& Failures() {  // path -> the first failure's reason
    static std::map<std::string, std::string> failures;
    return failures;
}

struct Handle {
    VSILFILE* File;
    std::string Path;
};

void Record(const std::string& path, int error) {
    const std::string reason = error != 0 ? std::strerror(error) : "a write failed";
    std::lock_guard lock(FailuresLock);
    Failures().emplace(path, reason);  // keeps the first
}

std::string Real(const char* name) {
    return std::string("/") + name;
}

int Stat(void*, const char* name, VSIStatBufL* st, int flags) {
    return VSIStatExL(Real(name).c_str(), st, flags);
}
int Unlink(void*, const char* name) {
    return VSIUnlink(Real(name).c_str());
}
int Rename(void*, const char* from, const char* to) {
    return VSIRename(Real(from).c_str(), Real(to).c_str());
}
int Mkdir(void*, const char* name, long mode) {
    return VSIMkdir(Real(name).c_str(), mode);
}
int Rmdir(void*, const char* name) {
    return VSIRmdir(Real(name).c_str());
}
char** ReadDir(void*, const char* name, int most) {
    return VSIReadDirEx(Real(name).c_str(), most);
}
void* Open(void*, const char* name, const char* access) {
    const std::string path = Real(name);
    VSILFILE* file = VSIFOpenL(path.c_str(), access);
    return file ? new Handle{file, path} : nullptr;
}
vsi_l_offset Tell(void* h) {
    return VSIFTellL(static_cast<Handle*>(h)->File);
}
int Seek(void* h, vsi_l_offset offset, int whence) {
    return VSIFSeekL(static_cast<Handle*>(h)->File, offset, whence);
}
size_t Read(void* h, void* buffer, size_t size, size_t count) {
    return VSIFReadL(buffer, size, count, static_cast<Handle*>(h)->File);
}
int Eof(void* h) {
    return VSIFEofL(static_cast<Handle*>(h)->File);
}
size_t Write(void* h, const void* buffer, size_t size, size_t count) {
    auto* handle = static_cast<Handle*>(h);
    errno = 0;
    const size_t put = VSIFWriteL(buffer, size, count, handle->File);
    if (put < count)
        Record(handle->Path, errno);
    return put;
}
int Flush(void* h) {
    auto* handle = static_cast<Handle*>(h);
    errno = 0;
    const int result = VSIFFlushL(handle->File);
    if (result != 0)
        Record(handle->Path, errno);
    return result;
}
int Truncate(void* h, vsi_l_offset size) {
    auto* handle = static_cast<Handle*>(h);
    errno = 0;
    const int result = VSIFTruncateL(handle->File, size);
    if (result != 0)
        Record(handle->Path, errno);
    return result;
}
int Close(void* h) {
    auto* handle = static_cast<Handle*>(h);
    errno = 0;
    const int result = VSIFCloseL(handle->File);
    if (result != 0)
        Record(handle->Path, errno);
    delete handle;
    return result;
}

void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        VSIFilesystemPluginCallbacksStruct* calls = VSIAllocFilesystemPluginCallbacksStruct();
        calls->stat = Stat;
        calls->unlink = Unlink;
        calls->rename = Rename;
        calls->mkdir = Mkdir;
        calls->rmdir = Rmdir;
        calls->read_dir = ReadDir;
        calls->open = Open;
        calls->tell = Tell;
        calls->seek = Seek;
        calls->read = Read;
        calls->eof = Eof;
        calls->write = Write;
        calls->flush = Flush;
        calls->truncate = Truncate;
        calls->close = Close;
        VSIInstallPluginHandler(Prefix, calls);  // copies the callbacks
        VSIFreeFilesystemPluginCallbacksStruct(calls);
    });
}

}  // namespace

std::string CheckedPath(const std::filesystem::path& real) {
    Install();
    const std::string path = real.string();
    return std::string(Prefix) + (path.starts_with('/') ? path.substr(1) : path);
}

std::string TakeWriteFailure(const std::filesystem::path& folder) {
    const std::string under = folder.string() + "/";
    std::lock_guard lock(FailuresLock);
    std::string failure;
    auto& failures = Failures();
    for (auto it = failures.lower_bound(under);
         it != failures.end() && it->first.starts_with(under);) {
        if (failure.empty())
            failure = std::filesystem::path(it->first).filename().string() + ": " + it->second;
        it = failures.erase(it);
    }
    return failure;
}

}  // namespace sheetpick::geo
