#pragma once
// The composed list: the names of the chosen scales joined into one list,
// as the desktop program's print window shows it and writes it, and as the
// command-line tool's --export writes it. For each chosen scale, with titles,
// a blank line, its title from the scale table ("1 : 10 000") and a blank
// line, then its names; with titles a blank line and "end" close the list.
// The file holds the lines in code page 1251, each ended by CR LF.

#include <string>
#include <string_view>
#include <vector>

#include "ScaleList.h"

namespace sheetpick {

// One line of the composed list: a text of its own (a blank line, a title,
// "end"), or the place where the names of one scale go, in their order.
struct ListLine {
    std::string_view Text;  // code page 1251 (ASCII)
    int NamesOf = -1;       // a scale, or -1 for a text of its own
};

std::vector<ListLine> ComposedListLayout(ScaleSet scales, bool titles);

inline constexpr std::string_view ListFileLineEnd = "\r\n";

// The lines of the list with `namesOf(scale)` giving each scale's names
// (any range of code page 1251 texts).
template <class NamesOf>
std::vector<std::string> ComposedList(ScaleSet scales, bool titles, NamesOf&& namesOf) {
    std::vector<std::string> lines;
    for (const ListLine& line : ComposedListLayout(scales, titles)) {
        if (line.NamesOf < 0) {
            lines.emplace_back(line.Text);
            continue;
        }
        for (const auto& name : namesOf(line.NamesOf))
            lines.emplace_back(name);
    }
    return lines;
}

// The content of the list file: every line ended by CR LF.
std::string ListFileText(const std::vector<std::string>& lines);

}  // namespace sheetpick
