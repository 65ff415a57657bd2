#include "SheetChoice.h"

#include <bit>
#include <stdexcept>

#include "Equator.h"
#include "LineTracer.h"

namespace cli {

int NameList::Add(const std::string& S) {
    Text.append(S);
    Ends.push_back(static_cast<uint32_t>(Text.size()));
    return static_cast<int>(Ends.size()) - 1;
}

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
            if (!digits.empty() && digits.size() < 10 &&
                digits.find_first_not_of("0123456789") == std::string::npos)
                value = std::stoll(digits) * factor;
        }
        int found = -1;
        for (int scale = 0; scale < ScaleCount; ++scale)
            if (Scales[scale].Denominator == value)
                found = scale;
        if (found < 0)
            throw std::invalid_argument("\"" + std::string(original) +
                                        "\" is not one of the scales 1:1000000 (1M), 1:500000 "
                                        "(500k), 1:200000 (200k), 1:100000 (100k), 1:50000 (50k), "
                                        "1:25000 (25k), 1:10000 (10k)");
        set.Bits |= static_cast<uint8_t>(1u << found);
        start = comma + 1;
    }
    return set;
}

void SheetChoice::Add(const Request& request) {
    if (request.Ends == 1)
        AddLeg(request.Lon[0], request.Lat[0], request.Lon[0], request.Lat[0]);
    else
        AddLeg(request.Lon[0], request.Lat[0], request.Lon[1], request.Lat[1]);
}

void SheetChoice::AddLeg(double Lon1, double Lat1, double Lon2, double Lat2) {
    if (!CrossesEquator(Lat1, Lat2)) {
        Tree.AddLine(Lon1, Lat1, Lon2, Lat2);
        return;
    }
    // Checked whole before it is cut, so that a bad leg adds no part.
    const int32_t projection = Tree.ProjectionMode();
    sheetpick::LineTracer(projection).Check(Lon1, Lat1, Lon2, Lat2);
    std::array<Leg, 2> parts;
    const int count = SplitAtEquator({Lon1, Lat1, Lon2, Lat2},
                                     projection == sheetpick::SphereProjection, parts);
    for (int i = 0; i < count; ++i)
        Tree.AddLine(parts[i].Lon1, parts[i].Lat1, parts[i].Lon2, parts[i].Lat2);
}

void SheetChoice::FillInto(ScaleNames& names) const {
    names.Clear();
    auto& l = names.Lists;
    Tree.FillLists(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6]);
}

}  // namespace cli
