#include "SheetFileName.h"

#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"

namespace sheetpick {
namespace {

std::string Utf8Name(const SheetId& sheet) {
    std::string name;
    sheet.AppendName(name, true);
    return name;
}

TEST(SheetFileName, ReadsTheSpellingsOfCollections) {
    const struct {
        const char* File;
        const char* Sheet;
    } cases[] = {
        {"n37-004.tif", "N-37-4"},
        {"/scans/archive/N-37-004.jpg", "N-37-4"},
        {"100k--n37-004.gif", "N-37-4"},
        {"050k--h36-022-2.gif", "H-36-22-Б"},
        {"N-37-004-А.tif", "N-37-4-А"},
        {"n-37-4-a.png", "N-37-4-А"},  // Latin a for А
        {"Н-37-4.tif", "H-37-4"},      // Cyrillic Н, which looks like H
        {"025k--n37-004-3-2.tif", "N-37-4-В-б"},
        {"200k--n37-22.tif", "N-37-XXII"},
        {"N-37-XXII.tif", "N-37-XXII"},
        {"500k--n37-2.tif", "N-37-Б"},
        {"001m--n37.tif", "N-37"},
        {"scan of n37-004.tiff", "N-37-4"},
        {"N-37-4-В-а-4.tif", "N-37-4-В-а-4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(Utf8Name(SheetFromFileName(c.File)), c.Sheet);
    }
}

TEST(SheetFileName, RefusesNoneAndSeveralNamingThem) {
    EXPECT_THROW(SheetFromFileName("scan-0001.tif"), std::invalid_argument);
    EXPECT_THROW(SheetFromFileName("100k--h36-022-2.gif"),
                 std::invalid_argument);  // a 1:50 000 name
    try {
        SheetFromFileName("n37-004 n37-005.tif");
        FAIL() << "two names taken";
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("N-37-4, N-37-5"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace sheetpick
