#include "Progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "Formatting.h"
#include "Streams.h"

namespace cli {

Progress::Progress(bool shown, std::string what, uint64_t total)
    : Shown(shown), What(std::move(what)), Total(total ? total : 1) {
    if (Shown) {
        NoteProgressBar(true);
        Draw();
    }
}

Progress::~Progress() {
    if (Shown) {
        std::fputs("\r\033[K", stderr);  // the bar goes; the answers stay
        NoteProgressBar(false);
    }
}

void Progress::Advance(uint64_t count) {
    Done += count;
    if (!Shown)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - Last >= std::chrono::milliseconds(100) || Done >= Total)
        Draw();
}

void Progress::Draw() {
    Last = std::chrono::steady_clock::now();
    constexpr int width = 30;
    const uint64_t done = Done < Total ? Done : Total;
    const int filled = static_cast<int>(done * width / Total);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '.');
    std::fprintf(stderr, "\rsheetpick-cli: %s [%s] %3d%% %s of %s sheets", What.c_str(),
                 bar.c_str(), static_cast<int>(done * 100 / Total),
                 sheetpick::GroupedNumber(done).c_str(), sheetpick::GroupedNumber(Total).c_str());
    std::fflush(stderr);
}

bool Progress::Wanted(bool answersToFile) {
    if (!::isatty(2))
        return false;
    if (answersToFile || !::isatty(1))
        return true;
    // Both terminals: a bar only when they are not the same one.
    struct stat out, err;
    return ::fstat(1, &out) == 0 && ::fstat(2, &err) == 0 && out.st_rdev != err.st_rdev;
}

}  // namespace cli
