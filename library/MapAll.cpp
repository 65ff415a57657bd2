// The one sheet tree of the shared library. It is made while the library is
// loaded, before the host's main, and freed when the library is unloaded.
// Kept in a file of its own so that programs linking the static core for
// trees of their own do not get it.
#include "U_Nomenkl.h"

namespace {
TMap_All TheTree;
}

TMap_All* const MapAll = &TheTree;
