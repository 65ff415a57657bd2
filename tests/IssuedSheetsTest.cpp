// Sheets as issued: the joined names of pairs, threes and fours, their group
// starts, both hemispheres, the 180th meridian, reading joined names back and
// their edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "IssuedSheets.h"
#include "PrintSheetId.h"
#include "TestLists.h"

using namespace sheetpick;

namespace {

const struct {
    const char* Joined;  // UTF-8
    const char* Member;  // any single sheet of it
    int Count;
} Examples[] = {
    // The printed examples, each found from its last single sheet.
    {"P-47, 48", "P-48", 2},
    {"T-45, 46, 47, 48", "T-48", 4},
    {"P-47-А, Б", "P-47-Б", 2},
    {"T-45-А, Б, 46-А, Б", "T-46-Б", 4},
    {"P-47-I, II", "P-47-II", 2},
    {"T-47-I, II, III", "T-47-III", 3},
    {"P-47-9, 10", "P-47-10", 2},
    {"T-47-133, 134, 135, 136", "T-47-136", 4},
    {"P-47-9-А, Б", "P-47-9-Б", 2},
    {"T-47-133-А, Б, 134-А, Б", "T-47-134-Б", 4},
    {"P-47-9-А-а, б", "P-47-9-А-б", 2},
    {"T-47-12-А-а, б, Б-а, б", "T-47-12-Б-б", 4},
    {"P-47-9-А-а-1, 2", "P-47-9-А-а-2", 2},
    {"T-47-12-А-а-1, 2, б-1, 2", "T-47-12-А-б-2", 4},
    // Group starts: odd zones, zones 4k + 1, the second row of a parent,
    // 1:200 000 IV-VI, 1:100 000 fours from the 5th and 9th of a row.
    {"P-47, 48", "P-47", 2},
    {"T-49, 50, 51, 52", "T-50", 4},
    {"P-47-В, Г", "P-47-Г", 2},
    {"T-47-IV, V, VI", "T-47-V", 3},
    {"T-47-XXXIV, XXXV, XXXVI", "T-47-XXXIV", 3},
    {"P-47-11, 12", "P-47-12", 2},
    {"T-47-137, 138, 139, 140", "T-47-139", 4},
    {"T-47-141, 142, 143, 144", "T-47-141", 4},
    {"T-47-12-В-в-3, 4, г-3, 4", "T-47-12-В-в-4", 4},
    {"S-1-3-В-в, г", "S-1-3-В-г", 2},
    // The 180th meridian: zones 59-60 and 1-2, 57-60 and 1-4, never across.
    {"P-59, 60", "P-60", 2},
    {"P-1, 2", "P-1", 2},
    {"T-57, 58, 59, 60", "T-60", 4},
    {"U-1, 2, 3, 4", "U-1", 4},
    {"R-60-В, Г", "R-60-Г", 2},
    {"R-1-В, Г", "R-1-В", 2},
    // 84 degrees to the pole: fours, as from 76 to 84.
    {"V-1, 2, 3, 4", "V-2", 4},
    {"W-5-I, II, III", "W-5-II", 3},
    // Below 60 degrees, and 1:5 000 and 1:2 000 everywhere: single.
    {"O-47", "O-47", 1},
    {"N-37-4-В-а-4", "N-37-4-В-а-4", 1},
    {"P-47-9-(1)", "P-47-9-(1)", 1},
    {"T-47-133-(256-и)", "T-47-133-(256-и)", 1},
};

std::string WithoutSpaces(std::string name) {
    std::erase(name, ' ');
    return name;
}

TEST(IssuedSheets, JoinedNamesOfThePrintedExamplesAndGroupStarts) {
    for (const auto& c : Examples) {
        SCOPED_TRACE(c.Joined);
        const std::string joined = Cp1251(c.Joined);
        for (bool southern : {false, true}) {
            SheetId member = SheetId::Parse(c.Member);
            member = SheetId::At(member.Scale(), member.Column(), member.Row(), southern);
            const IssuedSheet issued = IssuedSheetOf(member);
            EXPECT_EQ(issued.Count, c.Count);
            EXPECT_EQ(issued.Name(), joined);
            const std::string marked = southern ? joined + " (\xDE.\xCF.)" : joined;
            EXPECT_EQ(issued.MarkedName(), marked);
            // Read back, as printed, without the spaces, in UTF-8.
            EXPECT_EQ(ParseIssued(marked), issued);
            EXPECT_EQ(ParseIssued(WithoutSpaces(joined) + (southern ? Cp1251("(ЮП)") : "")),
                      issued);
            EXPECT_EQ(ParseIssued(std::string(c.Joined) + (southern ? " (ю.п.)" : "")), issued);
            // Every single sheet of it belongs to it, in a row from the west.
            for (int i = 0; i < issued.Count; ++i) {
                EXPECT_EQ(IssuedSheetOf(issued.Sheet(i)), issued);
                EXPECT_EQ(issued.Sheet(i).Row(), issued.First.Row());
            }
        }
    }
}

TEST(IssuedSheets, JoinedEdgesRunFromTheFirstSheetToTheLast) {
    const SheetEdges pair = ParseIssued("P-47, 48").Bounds();
    EXPECT_EQ(pair.South, 60 * 3600);
    EXPECT_EQ(pair.North, 64 * 3600);
    EXPECT_EQ(pair.West, 96 * 3600);
    EXPECT_EQ(pair.East, 108 * 3600);
    const SheetEdges four = ParseIssued("T-45-А,Б,46-А,Б (Ю.П.)").Bounds();
    EXPECT_EQ(four.South, -80 * 3600);
    EXPECT_EQ(four.North, -78 * 3600);
    EXPECT_EQ(four.West, 84 * 3600);
    EXPECT_EQ(four.East, 96 * 3600);
    const SheetEdges three = ParseIssued("T-47-I, II, III").Bounds();
    EXPECT_EQ(three.North, 80 * 3600);
    EXPECT_EQ(three.South, 80 * 3600 - 40 * 60);
    EXPECT_EQ(three.West, 96 * 3600);
    EXPECT_EQ(three.East, 99 * 3600);
    // Typed as people type names: lowercase, look-alikes, any dash.
    EXPECT_EQ(ParseIssued("t-45-a, б, 46\u2013а, Б"), ParseIssued("T-45-А, Б, 46-А, Б"));
    EXPECT_EQ(ParseIssued("\u0420-47, 48"), ParseIssued("P-47, 48"));  // Cyrillic Р
    // A single name still reads as the single sheet, and gives its own edges.
    const IssuedSheet single = ParseIssued("P-48");
    EXPECT_EQ(single.Count, 1);
    EXPECT_EQ(single.Bounds().West, 102 * 3600);
}

TEST(IssuedSheets, EachListedOnceAtItsFirstSheet) {
    std::vector<SheetId> singles;
    for (const char* name : {"P-48", "N-37", "P-47", "T-46", "P-49", "T-45", "P-48 (Ю.П.)"})
        singles.push_back(SheetId::Parse(name));
    std::vector<std::string> names;
    for (const IssuedSheet& issued : JoinIssued(singles))
        names.push_back(issued.MarkedName());
    EXPECT_EQ(names,
              Cp1251({"P-47, 48", "N-37", "T-45, 46, 47, 48", "P-49, 50", "P-47, 48 (Ю.П.)"}));
}

const struct {
    const char* Name;
    const char* Message;
} NotIssued[] = {
    {"P-48, 49", "\"P-48, 49\" is not a sheet as issued: P-48 is issued as \"P-47, 48\""},
    {"P-47, 48, 49", "P-47 is issued as \"P-47, 48\""},
    {"N-37, 38", "N-37 is issued alone"},
    {"T-45, 46", "T-45 is issued as \"T-45, 46, 47, 48\""},
    {"P-47-9-(1), (2)", "P-47-9-(1) is issued alone"},
    {"P-47,", "an empty part in"},
    {"P-47, , 48", "an empty part in"},
    {"P-47 (Ю.П.), 48", "the southern mark in"},
    {"P-47, 48-1-2", "has more parts than the name before it"},
    {"P-47, 61", "the zone \"61\""},
};

TEST(IssuedSheets, RefusesWhatIsNoIssuedSheet) {
    for (const auto& c : NotIssued) {
        SCOPED_TRACE(c.Name);
        try {
            ParseIssued(c.Name);
            ADD_FAILURE() << "taken as an issued sheet";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

}  // namespace

namespace {

TEST(IssuedSheets, NamesOnALineKeepJoinedNamesWhole) {
    const struct {
        const char* Line;
        std::vector<std::string_view> Names;
    } cases[] = {
        {"P-47, 48 N-37, M-38", {"P-47, 48", "N-37", "M-38"}},
        {"T-45-А,Б,46-А,Б (ЮП)  N-37-4-(256-и)(Ю.П.)",
         {"T-45-А,Б,46-А,Б (ЮП)", "N-37-4-(256-и)(Ю.П.)"}},
        {" T-47-I, II, III,", {"T-47-I, II, III"}},
        {"n-37-4, м-38\tP-47 , 48", {"n-37-4", "м-38", "P-47 , 48"}},
        {"N-37, М–38, K\u221237", {"N-37", "М–38", "K\u221237"}},  // typed dashes
        {"(Ю.П.) N-37", {"(Ю.П.)", "N-37"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(SheetNamesOnLine(c.Line), c.Names);
        for (const auto& name : SheetNamesOnLine(c.Line)) {
            if (name.find(',') != std::string::npos) {
                EXPECT_NO_THROW(ParseIssued(name));
            }
        }
    }
}

}  // namespace
