#pragma once
// Helpers shared by the core's tests: lists that record what the tree
// appends, and names written in UTF-8 turned into the tree's code page 1251.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "TStringsRecorder.h"
#include "U_Nomenkl.h"

// The seven lists of one fill, 1:1 000 000 first.
struct ScaleLists {
    std::array<TStringsRecorder, sheetpick::ScaleCount> Lists;

    static ScaleLists Of(const TMap_All& tree) {
        ScaleLists result;
        auto& l = result.Lists;
        tree.FillLists(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6]);
        return result;
    }
    const std::vector<std::string>& operator[](int scale) const { return Lists[scale].Items; }
};

// "N-37-4-В-а-4" as the tree spells it, in code page 1251, through the
// core's converter (which tests/TextTest.cpp checks against glibc's table).
inline std::string Cp1251(std::string_view utf8) {
    return sheetpick::Cp1251FromUtf8(utf8);
}

inline std::vector<std::string> Cp1251(std::initializer_list<std::string_view> names) {
    std::vector<std::string> out;
    for (auto name : names)
        out.push_back(Cp1251(name));
    return out;
}
