#pragma once
// Sheet names at the speed of a table lookup, for tagging millions of points.
//
// Nothing here knows how names are written: every text comes from the core
// (SheetId::Name) when the table of a scale is first needed. Every name is the
// name of its 1:1 000 000 sheet followed by parts that number the sheet inside
// it, and the grid inside each 1:1 000 000 sheet is the same (SheetGrid.h);
// so a name is one of the 1 380 names of the 1:1 000 000 grid plus the suffix
// of the sheet's place inside that sheet, cut once off the core's names of the
// sheets in the first 1:1 000 000 sheet. The texts are kept as UTF-16, ready
// for Python's str. The Python tests check these names against
// SheetId::Parse and SheetId::Name at every scale.

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "SheetGrid.h"
#include "SheetId.h"

namespace sheetpick_python {

// Code page 1251 byte -> UTF-16 code unit, all in the Basic Multilingual Plane.
using Cp1251Units = std::array<char16_t, 256>;

class NameTable {
public:
    // Room for any name and the southern mark after it: the longest name,
    // "N-37-144-(256-и)", has 16 characters, the mark " (Ю.П.)" 7.
    static constexpr size_t MaxName = 24;

private:
    struct Text {
        char16_t Units[MaxName / 2];
        uint8_t Length;
        char16_t Widest;
    };

    struct Suffixes {
        int32_t Across = 1, Up = 1;  // sheets of the scale in a 1:1 000 000 sheet, each way
        std::vector<Text> Texts;
    };

public:
    explicit NameTable(const Cp1251Units& units) : Units(units) {
        using namespace sheetpick;
        for (int zone = 0; zone < ZoneCount; ++zone)
            for (int row = 0; row < RowCount; ++row)
                Million[static_cast<size_t>(zone * RowCount + row)] =
                    Entry(SheetId::At(0, zone, row).Name(), 0);
    }

    // Writes the sheet's name to `out`, which holds MaxName units; returns
    // its length and sets `widest` to its greatest unit. Safe from several
    // threads at once.
    size_t Write(const sheetpick::SheetId& sheet, char16_t* out, char16_t& widest) const {
        const Suffixes& table = SuffixesOf(sheet.Scale());
        const Text& first = Million[static_cast<size_t>(
            sheet.Column() / table.Across * sheetpick::RowCount + sheet.Row() / table.Up)];
        const Text& suffix = table.Texts[static_cast<size_t>(
            (sheet.Column() % table.Across) * table.Up + sheet.Row() % table.Up)];
        std::memcpy(out, first.Units, sizeof first.Units);
        std::memcpy(out + first.Length, suffix.Units, sizeof suffix.Units);
        widest = std::max(first.Widest, suffix.Widest);
        return first.Length + suffix.Length;
    }

    // Write for sheets of one scale known when compiling, whose table is
    // fetched once: the divisions by the scale's block become multiplications.
    template <int Scale>
    class Writer {
    public:
        explicit Writer(const NameTable& names)
            : Million(names.Million), Texts(names.SuffixesOf(Scale).Texts) {}

        size_t operator()(const sheetpick::SheetId& sheet, char16_t* out, char16_t& widest) const {
            constexpr int32_t across = sheetpick::Scales[0].Width / sheetpick::Scales[Scale].Width;
            constexpr int32_t up = sheetpick::Scales[0].Height / sheetpick::Scales[Scale].Height;
            const auto column = static_cast<uint32_t>(sheet.Column());
            const auto row = static_cast<uint32_t>(sheet.Row());
            const Text& first = Million[column / across * sheetpick::RowCount + row / up];
            const Text& suffix = Texts[column % across * up + row % up];
            std::memcpy(out, first.Units, sizeof first.Units);
            std::memcpy(out + first.Length, suffix.Units, sizeof suffix.Units);
            widest = std::max(first.Widest, suffix.Widest);
            return first.Length + suffix.Length;
        }

    private:
        const std::array<NameTable::Text, sheetpick::ZoneCount * sheetpick::RowCount>& Million;
        const std::vector<NameTable::Text>& Texts;
    };

    // Names by their two parts: `million` indexes the 1:1 000 000 names
    // (zone * RowCount + row), `suffix` the scale's suffixes (column inside
    // the 1:1 000 000 sheet * sheets up + row inside it), as in Write.
    size_t MillionCount() const { return Million.size(); }
    size_t SuffixCount(int scale) const { return SuffixesOf(scale).Texts.size(); }
    static size_t MillionOf(const sheetpick::SheetId& sheet, int32_t across, int32_t up) {
        return static_cast<size_t>(sheet.Column() / across * sheetpick::RowCount +
                                   sheet.Row() / up);
    }
    static size_t SuffixOf(const sheetpick::SheetId& sheet, int32_t across, int32_t up) {
        return static_cast<size_t>(sheet.Column() % across * up + sheet.Row() % up);
    }
    size_t WriteParts(int scale, size_t million, size_t suffix, char16_t* out,
                      char16_t& widest) const {
        const Text& first = Million[million];
        const Text& last = SuffixesOf(scale).Texts[suffix];
        std::memcpy(out, first.Units, sizeof first.Units);
        std::memcpy(out + first.Length, last.Units, sizeof last.Units);
        widest = std::max(first.Widest, last.Widest);
        return first.Length + last.Length;
    }
    // The place of each 1:1 000 000 name, or of each suffix of a scale, in
    // the order of their texts, code unit by code unit.
    std::vector<uint32_t> MillionRanks() const { return Ranks(Million.data(), Million.size()); }
    std::vector<uint32_t> SuffixRanks(int scale) const {
        const std::vector<Text>& texts = SuffixesOf(scale).Texts;
        return Ranks(texts.data(), texts.size());
    }

private:
    Text Entry(const std::string& name, size_t from) const {
        if (name.size() - from > MaxName / 2)
            throw std::logic_error("the sheet name " + name + " does not fit the table of names");
        Text text{};
        text.Length = static_cast<uint8_t>(name.size() - from);
        for (size_t i = from; i < name.size(); ++i) {
            text.Units[i - from] = Units[static_cast<unsigned char>(name[i])];
            text.Widest = std::max(text.Widest, text.Units[i - from]);
        }
        return text;
    }

    static std::vector<uint32_t> Ranks(const Text* texts, size_t count) {
        std::vector<uint32_t> order(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = static_cast<uint32_t>(i);
        const auto view = [&](uint32_t i) {
            return std::u16string_view(texts[i].Units, texts[i].Length);
        };
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return view(a) < view(b); });
        std::vector<uint32_t> rank(count);
        for (size_t place = 0; place < count; ++place)
            rank[order[place]] = static_cast<uint32_t>(place);
        return rank;
    }

    const Suffixes& SuffixesOf(int scale) const {
        std::call_once(Made[static_cast<size_t>(scale)], [&] { Make(scale); });
        return Tables[static_cast<size_t>(scale)];
    }

    void Make(int scale) const {
        using namespace sheetpick;
        Suffixes& table = Tables[static_cast<size_t>(scale)];
        table.Across = Scales[0].Width / Scales[scale].Width;
        table.Up = Scales[0].Height / Scales[scale].Height;
        table.Texts.resize(static_cast<size_t>(table.Across) * static_cast<size_t>(table.Up));
        const std::string base = SheetId::At(0, 0, 0).Name();
        for (int32_t column = 0; column < table.Across; ++column)
            for (int32_t row = 0; row < table.Up; ++row) {
                const std::string name = SheetId::At(scale, column, row).Name();
                if (!name.starts_with(base))
                    throw std::logic_error("the sheet name " + name + " does not begin with " +
                                           base);
                table.Texts[static_cast<size_t>(column * table.Up + row)] =
                    Entry(name, base.size());
            }
    }

    const Cp1251Units& Units;
    std::array<Text, sheetpick::ZoneCount * sheetpick::RowCount> Million;
    mutable std::array<Suffixes, sheetpick::SheetScaleCount> Tables;
    mutable std::array<std::once_flag, sheetpick::SheetScaleCount> Made;
};

}  // namespace sheetpick_python
