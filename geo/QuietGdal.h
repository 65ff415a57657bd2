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

// Keeps GDAL quiet as QuietGdal does, and remembers the first failure it
// reports meanwhile (a read error in the middle of a layer, a write that did
// not reach the disk), which the return values alone may not show.
class GdalFailures {
public:
    GdalFailures() {
        CPLPushErrorHandlerEx(Record, this);
        CPLErrorReset();
    }
    ~GdalFailures() { CPLPopErrorHandler(); }
    GdalFailures(const GdalFailures&) = delete;
    GdalFailures& operator=(const GdalFailures&) = delete;

    bool Any() const { return failed_; }
    // GDAL's message, empty before any failure; Clear forgets it.
    const std::string& First() const { return first_; }
    void Clear() {
        failed_ = false;
        first_.clear();
    }

private:
    static void CPL_STDCALL Record(CPLErr kind, CPLErrorNum, const char* message) {
        auto* self = static_cast<GdalFailures*>(CPLGetErrorHandlerUserData());
        if (kind >= CE_Failure && self && !self->failed_) {
            self->failed_ = true;
            self->first_ = message ? message : "";
        }
    }
    bool failed_ = false;
    std::string first_;
};

// ": <GDAL's last message>", or nothing.
inline std::string GdalSays() {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? std::string(": ") + message : std::string();
}

}  // namespace sheetpick::geo
