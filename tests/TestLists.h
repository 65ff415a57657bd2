#pragma once
// Helpers shared by the core's tests: lists that record what the tree
// appends, and names written in UTF-8 turned into the tree's code page 1251.

#include <array>
#include <string>
#include <string_view>
#include <vector>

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

// "N-37-4-В-а-4" as the tree spells it: the Cyrillic quadrant letters become
// their code page 1251 bytes; everything else must be ASCII and stays as is.
inline std::string Cp1251(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // Two-byte UTF-8: А..Я are D0 90..D0 AF, а..п are D0 B0..D0 BF.
        const auto next = static_cast<unsigned char>(utf8[++i]);
        const int code = ((c & 0x1F) << 6) | (next & 0x3F);
        out += static_cast<char>(code - 0x410 + 0xC0);
    }
    return out;
}

inline std::vector<std::string> Cp1251(std::initializer_list<std::string_view> names) {
    std::vector<std::string> out;
    for (auto name : names)
        out.push_back(Cp1251(name));
    return out;
}
