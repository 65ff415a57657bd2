#pragma once
// sheetpick-cli run as a program, for the end-to-end suites: a temporary
// folder per test, a run with its input, output and status, a child process
// fed and read as it goes, and the seven lists the legs choose.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "../ReferenceChoice.h"
#include "../TestLists.h"
#include "Choice.h"
#include "Json.h"
#include "SheetId.h"

using namespace sheetpick;

namespace cli_test {

namespace fs = std::filesystem;

struct Outcome {
    int Status = -1;
    std::string Out, Err;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

class CliEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sheetpick-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        for (const pid_t child : Children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        fs::remove_all(Dir);
    }

    // Runs the tool with `args`, `input` on standard input; with `fileLimit`,
    // no file it writes may grow past that many bytes.
    // With `terminal`, standard input is a terminal instead, where nobody types.
    Outcome Run(std::vector<std::string> args, std::string_view input = "", rlim_t fileLimit = 0,
                bool terminal = false) {
        WriteFile(Dir / "stdin", input);
        const pid_t child = ::fork();
        if (child == 0) {
            int in = ::open((Dir / "stdin").c_str(), O_RDONLY);
            if (terminal) {
                const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
                if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
                    ::_exit(126);
                in = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
            }
            const int out = ::open((Dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open((Dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::chdir(Dir.c_str());
            if (fileLimit > 0) {
                ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
                const rlimit limit{fileLimit, fileLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            Exec(args);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        Outcome outcome;
        outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.Out = ReadFile(Dir / "stdout");
        outcome.Err = ReadFile(Dir / "stderr");
        return outcome;
    }

    // In a child: becomes the tool run with `args`.
    [[noreturn]] static void Exec(std::vector<std::string>& args) {
        std::vector<char*> argv{const_cast<char*>(SHEETPICK_CLI)};
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(SHEETPICK_CLI, argv.data());
        ::_exit(127);
    }

    // A run that the test feeds and reads as it goes: pipes to its standard
    // input, output and error, started in Dir with the default action for
    // every signal.
    struct Child {
        pid_t Pid = -1;
        int In = -1, Out = -1, Err = -1;  // the test's ends
    };
    Child Spawn(std::vector<std::string> args) {
        int in[2], out[2], err[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        Child child;
        child.Pid = ::fork();
        if (child.Pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::chdir(Dir.c_str());
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
                ::signal(signal, SIG_DFL);
            Exec(args);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        child.In = in[1];
        child.Out = out[0];
        child.Err = err[0];
        Children.push_back(child.Pid);
        return child;
    }

    // Reads from `fd` into `got` until `enough` holds, the end of the stream
    // or the (generous) deadline; true when `enough` holds.
    static bool ReadUntil(int fd, std::string& got, const std::function<bool()>& enough,
                          std::chrono::seconds patience = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!enough()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd ready{fd, POLLIN, 0};
            const int found = ::poll(&ready, 1, static_cast<int>(left.count()));
            if (found < 0 && errno == EINTR)
                continue;
            if (found <= 0)
                return false;
            char buffer[4096];
            const ssize_t size = ::read(fd, buffer, sizeof buffer);
            if (size <= 0)
                return enough();
            got.append(buffer, static_cast<size_t>(size));
        }
        return true;
    }

    static void Send(const Child& child, std::string_view text) {
        ASSERT_EQ(::write(child.In, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Waits for the child to end (killing it after the deadline); its status
    // as a shell gives it: the exit code, or 128 + the signal.
    int Wait(Child& child, std::chrono::seconds patience = std::chrono::seconds(60)) {
        for (int* fd : {&child.In, &child.Out, &child.Err})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        const auto deadline = std::chrono::steady_clock::now() + patience;
        int status = 0;
        while (::waitpid(child.Pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the run did not end: killed";
                ::kill(child.Pid, SIGKILL);
                ::waitpid(child.Pid, &status, 0);
                break;
            }
            ::usleep(10'000);
        }
        std::erase(Children, child.Pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Names of the files in Dir.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Dir;
    std::vector<pid_t> Children;  // killed at the end if a test left one
};

// The seven lists the legs choose, in UTF-8, worked out without the core:
// the sheets the independent reference finds (../ReferenceChoice.h), each
// once, in the listing order (rows from the equator, zones from 180 degrees
// west, then depth first, each block column by column from the west and each
// column from the south), a southern sheet written once, without the mark,
// after its northern namesake. Legs are longitude first, in whole or half
// arc-seconds; on the sphere the sheets the arc may meet (its computed
// latitudes taken 1e-7" wide), which for arcs that touch no edge but at
// their ends are the ones it meets.
inline std::array<std::vector<std::string>, ScaleCount> Expected(
    const std::vector<std::array<double, 4>>& legs, bool sphere) {
    std::array<std::vector<std::string>, ScaleCount> names;
    for (int scale = 0; scale < ScaleCount; ++scale) {
        std::vector<SheetId> sheets;
        for (const auto& leg : legs) {
            const auto found =
                sphere ? reference::SphereSheets(scale, {leg[1], leg[0]}, {leg[3], leg[2]}).May
                       : reference::PlaneSheets(scale,
                                                {std::llround(leg[1] * UnitsPerSecond),
                                                 std::llround(leg[0] * UnitsPerSecond)},
                                                {std::llround(leg[3] * UnitsPerSecond),
                                                 std::llround(leg[2] * UnitsPerSecond)});
            sheets.insert(sheets.end(), found.begin(), found.end());
        }
        std::sort(sheets.begin(), sheets.end(),
                  [](const SheetId& a, const SheetId& b) { return a.ListedBefore(b); });
        sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
        for (const std::string& name : WrittenNames(sheets, false))
            names[scale].push_back(Utf8FromCp1251(name));
    }
    return names;
}

inline std::vector<std::string> Strings(const json::Value& array) {
    std::vector<std::string> out;
    for (const auto& item : array.Items)
        out.push_back(item.Text);
    return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline const char* const Keys[ScaleCount] = {"1:1000000", "1:500000", "1:200000", "1:100000",
                                             "1:50000",   "1:25000",  "1:10000"};

}  // namespace cli_test
