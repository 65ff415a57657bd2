#pragma once
// A scale list for the tests: keeps a copy of every name the library appends.

#include <array>
#include <string>
#include <vector>

#include "OrvikDll.h"
#include "TStrings.h"

class TStringsRecorder : public TStrings {
public:
    int Add(const std::string& S) override {
        Items.push_back(S);
        return static_cast<int>(Items.size()) - 1;
    }
    std::vector<std::string> Items;
};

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
