#pragma once
// Inside geo/ only: keeps GDAL's messages off the terminal while it works; the
// last one is read back to explain a failure.

#include <cpl_error.h>

#include <string>

namespace sheetpick::geo {

class QuietGdal {
public:
    QuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

// ": <GDAL's last message>", or nothing.
inline std::string GdalSays() {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? std::string(": ") + message : std::string();
}

}  // namespace sheetpick::geo
