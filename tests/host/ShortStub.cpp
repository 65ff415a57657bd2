// A stand-in for the shared library, of the same file name, that lacks the
// export numbered ORVIK_OMIT (1 OrvikClear, 2 OrvikAddLine,
// 3 OrvikFillSpisokMap, 4 OrvikSetProection).
#include "OrvikDll.h"

#define ORVIK_EXPORT __attribute__((visibility("default")))

extern "C" {
#if ORVIK_OMIT != 1
ORVIK_EXPORT void OrvikClear() {}
#endif
#if ORVIK_OMIT != 2
ORVIK_EXPORT void OrvikAddLine(double, double, double, double) {}
#endif
#if ORVIK_OMIT != 3
ORVIK_EXPORT void OrvikFillSpisokMap(TStrings*, TStrings*, TStrings*, TStrings*, TStrings*,
                                     TStrings*, TStrings*) {}
#endif
#if ORVIK_OMIT != 4
ORVIK_EXPORT void OrvikSetProection(int32_t) {}
#endif
}
