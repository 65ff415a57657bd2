#pragma once
// The seven scale lists of one fill through the exports.

#include <array>
#include <string>
#include <vector>

#include "OrvikDll.h"
#include "TStringsRecorder.h"

// The seven lists of one fill, 1:1 000 000 first.
struct ScaleLists {
    std::array<TStringsRecorder, 7> List;

    // Appends the whole choice, as the desktop program does after each request.
    void Fill() {
        OrvikFillSpisokMap(&List[0], &List[1], &List[2], &List[3], &List[4], &List[5], &List[6]);
    }
    std::array<std::vector<std::string>, 7> Items() const {
        std::array<std::vector<std::string>, 7> items;
        for (int i = 0; i < 7; ++i)
            items[i] = List[i].Items;
        return items;
    }
    bool Untouched() const {
        for (const auto& list : List)
            if (!list.Items.empty())
                return false;
        return true;
    }
};

// The whole choice as one fill sees it.
inline std::array<std::vector<std::string>, 7> Choice() {
    ScaleLists lists;
    lists.Fill();
    return lists.Items();
}
