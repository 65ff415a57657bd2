#include "Crs.h"

#include <ogr_spatialref.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "QuietGdal.h"

// The CRS definitions users write, read through GDAL (which takes more forms
// than PROJ alone: ESRI WKT, files holding one); kept apart from Crs.cpp so
// that a program linking only the transformations needs PROJ alone.
namespace sheetpick::geo {

namespace {

// The text of a CRS file (a shapefile's .prj, a WKT or PROJ string saved to
// a file): only an existing regular file, by its plain path, and never more
// than MaxCrsFileSize bytes. Empty when `definition` names no such file.
constexpr std::streamsize MaxCrsFileSize = 64 * 1024;

std::string CrsFileText(const std::string& definition) {
    std::error_code error;
    if (definition.find(':') != std::string::npos || definition.find('[') != std::string::npos ||
        definition.find('+') != std::string::npos ||
        !std::filesystem::is_regular_file(definition, error))
        return {};
    std::ifstream in(definition, std::ios::binary);
    std::string text(static_cast<size_t>(MaxCrsFileSize) + 1, '\0');
    in.read(text.data(), MaxCrsFileSize + 1);
    if (in.gcount() > MaxCrsFileSize)
        throw GeoError("CRS file " + definition + " is longer than " +
                       std::to_string(MaxCrsFileSize) + " bytes");
    text.resize(static_cast<size_t>(in.gcount()));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

}  // namespace

std::string ResolveCrs(const std::string& definition) {
    QuietGdal quiet;
    OGRSpatialReference srs;
    const char* const options[] = {"ALLOW_NETWORK_ACCESS=NO", "ALLOW_FILE_ACCESS=NO", nullptr};
    const std::string fromFile = CrsFileText(definition);
    const std::string& given = fromFile.empty() ? definition : fromFile;
    if (given.empty() || srs.SetFromUserInput(given.c_str(), options) != OGRERR_NONE)
        throw GeoError("unknown CRS \"" + definition + "\"" +
                       (fromFile.empty() ? std::string() : " (the file holds no CRS GDAL reads)"));
    char* wkt = nullptr;
    const char* const wktOptions[] = {"FORMAT=WKT2_2019", nullptr};
    if (srs.exportToWkt(&wkt, wktOptions) != OGRERR_NONE || wkt == nullptr) {
        CPLFree(wkt);
        throw GeoError("CRS \"" + definition + "\" cannot be written as WKT");
    }
    std::string text = wkt;
    CPLFree(wkt);
    return text;
}

std::string ResolveSheetCrs(const std::string& definition) {
    std::string wkt = ResolveCrs(definition);
    OGRSpatialReference srs;
    if (srs.importFromWkt(wkt.c_str()) != OGRERR_NONE || !srs.IsGeographic())
        throw GeoError("the sheets' CRS must be geographic (latitude and longitude); \"" +
                       definition + "\" is not");
    return wkt;
}

TypedCoordinates::TypedCoordinates(const std::string& fromCrs, const std::string& sheetCrs)
    : transform_(ResolveCrs(fromCrs), ResolveSheetCrs(sheetCrs)) {}

}  // namespace sheetpick::geo
