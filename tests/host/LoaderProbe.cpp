// A host that calls all four exports. The loader tests copy it away from its
// library, or put a library beside it that lacks a name, and expect the
// loader to refuse it before "started" is printed.
#include <cstdio>

#include "OrvikDll.h"

namespace {
class TStringsCounter : public TStrings {
public:
    int Add(const std::string&) override { return Count++; }
    int Count = 0;
};
}  // namespace

int main() {
    std::puts("started");
    std::fflush(stdout);
    TStringsCounter list;
    OrvikSetProection(0);
    OrvikAddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
    OrvikFillSpisokMap(&list, &list, &list, &list, &list, &list, &list);
    OrvikClear();
    std::printf("%d names\n", list.Count);
    return list.Count == 7 ? 0 : 1;
}
