#include "SheetFileName.h"

#include <algorithm>
#include <cctype>

#include "CodePage.h"

namespace sheetpick {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
    return c == '-' || c == '_' || c == ' ' || c == '.';
}

// The file's name without its folders and its extension.
std::string_view Stem(std::string_view path) {
    if (const size_t slash = path.find_last_of('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (const size_t dot = path.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
        const std::string_view extension = path.substr(dot + 1);
        if (!extension.empty() && extension.size() <= 5 &&
            std::all_of(extension.begin(), extension.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) &&
            !std::all_of(extension.begin(), extension.end(), IsDigit))
            path = path.substr(0, dot);
    }
    return path;
}

// "100k--", "050k_", "1m--": the scale's denominator, and the prefix taken off.
int ScalePrefix(std::string_view& text) {
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    if (i == 0 || i > 4 || i + 1 >= text.size())
        return 0;
    const char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (unit != 'k' && unit != 'm')
        return 0;
    size_t end = i + 1;
    if (end >= text.size() || !IsSeparator(text[end]))
        return 0;
    while (end < text.size() && IsSeparator(text[end]))
        ++end;
    const int number = std::stoi(std::string(text.substr(0, i)));
    text.remove_prefix(end);
    return unit == 'k' ? number * 1000 : number * 1'000'000;
}

constexpr const char* Roman[] = {
    "I",      "II",   "III", "IV",   "V",     "VI",     "VII",   "VIII", "IX",
    "X",      "XI",   "XII", "XIII", "XIV",   "XV",     "XVI",   "XVII", "XVIII",
    "XIX",    "XX",   "XXI", "XXII", "XXIII", "XXIV",   "XXV",   "XXVI", "XXVII",
    "XXVIII", "XXIX", "XXX", "XXXI", "XXXII", "XXXIII", "XXXIV", "XXXV", "XXXVI"};
// А Б В Г and а б в г in code page 1251.
constexpr char CapitalQuadrant[] = {'\xC0', '\xC1', '\xC2', '\xC3'};
constexpr char SmallQuadrant[] = {'\xE0', '\xE1', '\xE2', '\xE3'};

// The name's parts, written as the tree writes them: "n37-004" -> "N-37-4";
// a digit 1..4 in the place of a quadrant letter as that letter; numbers
// after the zone as Roman numerals at 1:200 000, as letters at 1:500 000.
std::string Respelled(std::string_view text, int denominator) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (IsSeparator(c)) {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    // "n37": the row letter and the zone written together.
    if (!parts.empty() && parts[0].size() > 1 &&
        std::isalpha(static_cast<unsigned char>(parts[0][0])) &&
        std::all_of(parts[0].begin() + 1, parts[0].end(), IsDigit)) {
        std::string zone = parts[0].substr(1);
        parts[0].resize(1);
        parts.insert(parts.begin() + 1, std::move(zone));
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string& p = parts[i];
        if (p.empty() || !std::all_of(p.begin(), p.end(), IsDigit))
            continue;
        const size_t first = std::min(p.find_first_not_of('0'), p.size() - 1);
        p.erase(0, first);
        const int n = std::stoi(p);
        if (i == 2 && denominator == 200'000 && n >= 1 && n <= 36)
            p = Roman[n - 1];
        else if (i == 2 && denominator == 500'000 && n >= 1 && n <= 4)
            p = std::string(1, CapitalQuadrant[n - 1]);
        else if (i == 3 && n >= 1 && n <= 4)
            p = std::string(1, CapitalQuadrant[n - 1]);
        else if (i == 4 && n >= 1 && n <= 4)
            p = std::string(1, SmallQuadrant[n - 1]);
    }
    std::string name;
    for (const auto& p : parts)
        name += (name.empty() ? "" : "-") + p;
    return name;
}

void Add(std::vector<SheetId>& found, std::string_view name, int denominator) {
    try {
        const SheetId sheet = SheetId::Parse(name);
        if (denominator != 0 && sheet.Rule().Denominator != denominator)
            return;
        if (std::find(found.begin(), found.end(), sheet) == found.end())
            found.push_back(sheet);
    } catch (const std::exception&) {
    }
}

}  // namespace

std::vector<SheetId> SheetsInFileName(std::string_view path) {
    std::string_view text = Stem(path);
    const int denominator = ScalePrefix(text);
    std::vector<SheetId> found;
    // The whole name first, then each of its pieces apart at "--", "__" and blanks.
    std::vector<std::string_view> pieces{text};
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size() &&
               !(text[end] == ' ' || text.substr(end, 2) == "--" || text.substr(end, 2) == "__"))
            ++end;
        if (end > start && (start > 0 || end < text.size()))
            pieces.push_back(text.substr(start, end - start));
        start = end;
        while (start < text.size() &&
               (text[start] == ' ' || text[start] == '-' || text[start] == '_'))
            ++start;
    }
    for (const auto piece : pieces) {
        const size_t before = found.size();
        Add(found, piece, denominator);
        if (found.size() == before)
            Add(found, Respelled(piece, denominator), denominator);
    }
    return found;
}

SheetId SheetFromFileName(std::string_view path) {
    const std::vector<SheetId> found = SheetsInFileName(path);
    const std::string file = EscapeControls(path);
    if (found.empty())
        throw std::invalid_argument("no sheet name in the file name \"" + file +
                                    "\": name the sheet (--sheet)");
    if (found.size() > 1) {
        std::string names;
        for (const auto& sheet : found) {
            names += names.empty() ? "" : ", ";
            sheet.AppendName(names, true);
        }
        throw std::invalid_argument("the file name \"" + file + "\" can name several sheets (" +
                                    names + "): name one (--sheet)");
    }
    return found.front();
}

}  // namespace sheetpick
