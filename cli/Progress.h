#pragma once
// Large results: how many sheets an area will give before the work, the
// limit past which a result needs --force, and a progress bar on standard
// error while a large result is written, drawn only when standard error is
// a terminal that the answers do not go to.

#include <chrono>
#include <cstdint>
#include <string>

namespace cli {

// A result of this many sheets or more is announced with its count before the
// work, written as its sheets come (memory stays flat) and followed by a
// progress bar.
inline constexpr uint64_t LongResult = 100'000;
// A result of more sheets than this is refused unless --force is given.
inline constexpr uint64_t SheetLimit = 10'000'000;

class Progress {
public:
    // `shown`: whether to draw at all (a terminal on standard error, answers
    // elsewhere); `what` names the result.
    Progress(bool shown, std::string what, uint64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `count` more sheets written; the bar is drawn again at most ten times
    // a second.
    void Advance(uint64_t count);

    // Whether a bar belongs on standard error: it is a terminal, and the
    // answers go to a file or to another place than that terminal.
    static bool Wanted(bool answersToFile);

private:
    void Draw();
    bool Shown;
    std::string What;
    uint64_t Total, Done = 0;
    std::chrono::steady_clock::time_point Last;
};

}  // namespace cli
