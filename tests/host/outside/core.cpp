// Names and edges of a sheet, and a choice of its own, through the installed
// static core; exits 0 when all are as expected.
#include <sheetpick/Choice.h>
#include <sheetpick/SheetId.h>

#include <cstdio>
#include <string>

int main() {
    int failures = 0;
    const auto expect = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            ++failures;
        }
    };
    const sheetpick::SheetId sheet = sheetpick::SheetId::Parse("N-37-4-\xC2-a-4");
    const sheetpick::SheetEdges edges = sheet.Bounds();
    expect(sheet.Name() == "N-37-4-\xC2-\xE0-4", "the name in code page 1251");
    expect(edges.South == 200'700 && edges.West == 135'225, "the south-west corner");

    sheetpick::Choice choice({.Scales = sheetpick::AllScales, .Sphere = true});
    choice.AddPoint({200'720.25, 135'430.5});
    const auto finest = choice.Sheets(sheetpick::ScaleCount - 1);
    expect(finest.size() == 1 && finest[0] == sheet, "the choice takes the same sheet");
    return failures == 0 ? 0 : 1;
}
