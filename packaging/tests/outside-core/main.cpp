// Prints the sheet named on the command line as the installed core reads and
// writes it back (in code page 1251).
#include <SheetId.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::printf("%s\n", sheetpick::SheetId::Parse(argv[1]).Name().c_str());
    return 0;
}
