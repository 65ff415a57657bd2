// The four exports of the shared library; each forwards to the one tree.
#include "OrvikDll.h"

#include "U_Nomenkl.h"

#define ORVIK_EXPORT __attribute__((visibility("default")))

extern "C" {

ORVIK_EXPORT void OrvikClear() {
    MapAll->Clear();
}

ORVIK_EXPORT void OrvikAddLine(double Lon1, double Lat1, double Lon2, double Lat2) {
    MapAll->AddLine(Lon1, Lat1, Lon2, Lat2);
}

ORVIK_EXPORT void OrvikFillSpisokMap(TStrings* L1000, TStrings* L500, TStrings* L200,
                                     TStrings* L100, TStrings* L50, TStrings* L25, TStrings* L10) {
    MapAll->FillLists(L1000, L500, L200, L100, L50, L25, L10);
}

ORVIK_EXPORT void OrvikSetProection(int32_t Mode) {
    MapAll->SetProjection(Mode);
}
}
