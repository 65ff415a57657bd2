// Names and edges of a sheet, and a tree of its own, through the installed
// static core; exits 0 when all are as expected.
#include <SheetId.h>
#include <U_Nomenkl.h>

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
    const sheetpick::SheetId sheet = sheetpick::SheetId::Parse("N-37-4-B-a-4");
    const sheetpick::SheetEdges edges = sheet.Bounds();
    expect(sheet.Name() == "N-37-4-\xC2-\xE0-4", "the name in code page 1251");
    expect(edges.South == 200'700 && edges.West == 135'225, "the south-west corner");

    TMap_All tree;
    tree.SetProjection(sheetpick::SphereProjection);
    tree.AddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
    std::string finest;
    tree.Fill([&finest](int scale, const std::string& name) {
        if (scale == sheetpick::ScaleCount - 1)
            finest = name;
    });
    expect(finest == sheet.Name(), "the tree chooses the same sheet");
    return failures == 0 ? 0 : 1;
}
