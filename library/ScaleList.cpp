#include "ScaleList.h"

#include <bit>
#include <stdexcept>

#include "CodePage.h"

namespace sheetpick {

namespace {

constexpr int MaxDigits = 9;  // beyond this no denominator, and no overflow below

}  // namespace

int ScaleSet::Count() const {
    return std::popcount(Bits);
}

std::string ScaleKey(int scale) {
    return "1:" + std::to_string(Scales[scale].Denominator);
}

ScaleSet ReadScaleSet(std::string_view text) {
    ScaleSet set{0};
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view original = text.substr(start, comma - start);
        // Digits with spaces between the groups, or a number with k or M,
        // after an optional "1:".
        std::string digits;
        for (char c : original)
            if (c != ' ')
                digits += c;
        if (digits.starts_with("1:"))
            digits.erase(0, 2);
        long long value = -1;
        if (!digits.empty()) {
            const char suffix = digits.back();
            long long factor = 1;
            if (suffix == 'k' || suffix == 'K') {
                factor = 1000;
                digits.pop_back();
            } else if (suffix == 'M' || suffix == 'm') {
                factor = 1000000;
                digits.pop_back();
            }
            if (!digits.empty() && digits.size() <= MaxDigits &&
                digits.find_first_not_of("0123456789") == std::string::npos)
                value = std::stoll(digits) * factor;
        }
        int found = -1;
        for (int scale = 0; scale < SheetScaleCount; ++scale)
            if (Scales[scale].Denominator == value)
                found = scale;
        if (found < 0)
            throw std::invalid_argument("\"" + EscapeControls(original) +
                                        "\" is not one of the scales 1:1000000 (1M), 1:500000 "
                                        "(500k), 1:200000 (200k), 1:100000 (100k), 1:50000 (50k), "
                                        "1:25000 (25k), 1:10000 (10k), 1:5000 (5k), 1:2000 (2k)");
        set.Bits |= static_cast<uint16_t>(1u << found);
        start = comma + 1;
    }
    return set;
}

}  // namespace sheetpick
