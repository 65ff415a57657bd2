// The quick ways the core takes for many sheets agree with the plain ones:
// holders found by multiplying, keys sorted by their digits, the sheets of a
// point inside its cell without the general choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "Choice.h"
#include "KeySort.h"
#include "SheetId.h"

using namespace sheetpick;

TEST(FastPaths, HoldersAreTheQuotientsOfEveryColumnAndRow) {
    for (int fine = 0; fine < SheetScaleCount; ++fine)
        for (int coarse = 0; coarse <= fine; ++coarse) {
            SCOPED_TRACE(std::to_string(coarse) + " of " + std::to_string(fine));
            const int32_t across = Scales[coarse].Width / Scales[fine].Width;
            const int32_t up = Scales[coarse].Height / Scales[fine].Height;
            for (int32_t column = 0; column < ColumnsOf(fine); column += fine == 8 ? 7 : 1)
                ASSERT_EQ(SheetId::At(fine, column, 0).Parent(coarse).Column(), column / across);
            for (int32_t row = 0; row < RowsOf(fine); ++row)
                ASSERT_EQ(SheetId::At(fine, 0, row).Parent(coarse).Row(), row / up);
            // The last column and row, which the stride above may pass over.
            const SheetId last = SheetId::At(fine, ColumnsOf(fine) - 1, RowsOf(fine) - 1, true);
            EXPECT_EQ(last.Parent(coarse).Column(), (ColumnsOf(fine) - 1) / across);
            EXPECT_EQ(last.Parent(coarse).Row(), (RowsOf(fine) - 1) / up);
            EXPECT_TRUE(last.Parent(coarse).Southern());
        }
}

TEST(FastPaths, KeysSortAsAGeneralSortSortsThem) {
    std::mt19937_64 random(20270105);
    std::vector<uint64_t> scratch;
    for (const size_t count : {0, 1, 255, 256, 5000, 300000}) {
        for (const int spread : {1, 16, 40, 64}) {
            SCOPED_TRACE(std::to_string(count) + " keys over " + std::to_string(spread) + " bits");
            const uint64_t high = random() << 1;  // bits that all the keys share
            std::vector<uint64_t> keys(count);
            for (uint64_t& key : keys) {
                const uint64_t low =
                    spread == 64 ? random() : random() & ((uint64_t{1} << spread) - 1);
                key = spread == 64 ? low : (high & ~((uint64_t{1} << spread) - 1)) | low;
            }
            std::vector<uint64_t> expected = keys;
            std::sort(expected.begin(), expected.end());
            SortKeys(keys, scratch);
            EXPECT_EQ(keys, expected);
        }
    }
    // Real keys: every 1:2 000 sheet of a block of the grid, listed backwards.
    std::vector<uint64_t> keys;
    for (int32_t column = 2000; column < 2300; ++column)
        for (int32_t row = 9000; row < 9100; ++row)
            for (const bool south : {true, false})
                keys.push_back(SheetId::At(8, column, row, south).ListingKey());
    std::reverse(keys.begin(), keys.end());
    std::vector<uint64_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    SortKeys(keys, scratch);
    EXPECT_EQ(keys, expected);
}

// Sorting by the high half alone keeps the order of keys equal there: a
// key in the high 32 bits, the point it belongs to in the low ones.
TEST(FastPaths, TheRadixSortByTheHighBitsIsStable) {
    std::mt19937 random(5);
    std::vector<uint64_t> scratch;
    for (const size_t n : {10u, 300u, 5000u}) {
        std::vector<uint64_t> items;
        for (uint32_t point = 0; point < n; ++point)
            items.push_back(uint64_t{random() % 97} << 32 | (random() & 0xFFFFFFFFu));
        std::vector<uint64_t> expected = items;
        std::stable_sort(expected.begin(), expected.end(),
                         [](uint64_t a, uint64_t b) { return a >> 32 < b >> 32; });
        SortKeys(items, scratch, 32);
        EXPECT_EQ(items, expected) << n;
    }
}

TEST(FastPaths, KeysGiveTheirSheetsBackAtEveryScale) {
    std::mt19937 random(7);
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        for (int i = 0; i < 2000; ++i) {
            const auto column =
                static_cast<int32_t>(random() % static_cast<uint32_t>(ColumnsOf(scale)));
            const auto row = static_cast<int32_t>(random() % static_cast<uint32_t>(RowsOf(scale)));
            const SheetId sheet = SheetId::At(scale, column, row, i % 2 == 0);
            ASSERT_EQ(SheetId::FromListingKey(scale, sheet.ListingKey()), sheet);
        }
}

TEST(FastPaths, APointInsideItsCellHasTheSheetsOfTheChoice) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lat(-90 * 3600.0, 90 * 3600.0),
        lon(-540 * 3600.0, 540 * 3600.0);
    const ScaleSet scaleSets[] = {AllScales, ScaleSet{1u << 6}, ScaleSet{(1u << 8) | 1u},
                                  ScaleSet{0b1111111}};
    for (const ScaleSet scales : scaleSets) {
        Choice choice({scales, false, 0.0});
        for (int i = 0; i < 3000; ++i) {
            // Whole seconds lie on many edges; others inside their cells.
            LatLon p{lat(random), lon(random)};
            if (i % 3 == 0)
                p = {std::round(p.Lat / 150) * 150, std::round(p.Lon)};
            std::array<SheetId, SheetScaleCount> inside;
            choice.Clear();
            choice.AddPoint(p);
            if (!choice.SheetsInside(p, inside)) {
                bool several = false;  // then some scale has more than one sheet
                for (int scale = 0; scale < SheetScaleCount; ++scale)
                    several = several || choice.Sheets(scale).size() > 1;
                EXPECT_TRUE(several || std::fabs(p.Lat) >= 90 * 3600.0) << p.Lat << " " << p.Lon;
                continue;
            }
            for (int scale = 0; scale < SheetScaleCount; ++scale) {
                const auto sheets = choice.Sheets(scale);
                if (!scales.Has(scale)) {
                    EXPECT_TRUE(sheets.empty());
                    continue;
                }
                ASSERT_EQ(sheets.size(), 1u) << p.Lat << " " << p.Lon;
                EXPECT_EQ(sheets[0], inside[static_cast<size_t>(scale)]);
            }
        }
    }
}
