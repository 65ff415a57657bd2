#include "LibrarySpy.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "OrvikDll.h"

std::function<void(const std::string&)> BeforeLibraryCall;

std::vector<std::string>& LibraryCalls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {

template <class Function>
Function Real(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "library spy: %s not found behind the test program\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

void Record(std::string call) {
    LibraryCalls().push_back(call);
    if (BeforeLibraryCall)
        BeforeLibraryCall(call);
}

std::string Numbers(std::initializer_list<double> values) {
    std::string text;
    for (const double value : values) {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text += ' ';
        text.append(digits, end);
    }
    return text;
}

}  // namespace

extern "C" {

void OrvikClear() {
    Record("Clear");
    Real<void (*)()>("OrvikClear")();
}

void OrvikAddLine(double Lon1, double Lat1, double Lon2, double Lat2) {
    Record("AddLine" + Numbers({Lon1, Lat1, Lon2, Lat2}));
    Real<void (*)(double, double, double, double)>("OrvikAddLine")(Lon1, Lat1, Lon2, Lat2);
}

void OrvikFillSpisokMap(TStrings* L1000, TStrings* L500, TStrings* L200, TStrings* L100,
                        TStrings* L50, TStrings* L25, TStrings* L10) {
    Record("Fill");
    Real<void (*)(TStrings*, TStrings*, TStrings*, TStrings*, TStrings*, TStrings*, TStrings*)>(
        "OrvikFillSpisokMap")(L1000, L500, L200, L100, L50, L25, L10);
}

void OrvikSetProection(int32_t Mode) {
    Record("SetProection " + std::to_string(Mode));
    Real<void (*)(int32_t)>("OrvikSetProection")(Mode);
}
}
