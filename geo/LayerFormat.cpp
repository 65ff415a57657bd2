#include "LayerFormat.h"

#include <gdal_priv.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "Crs.h"

namespace sheetpick::geo {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Among(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

GDALDriver* FindDriver(const std::string& name) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    if (!driver || !driver->GetMetadataItem(GDAL_DCAP_VECTOR) ||
        !driver->GetMetadataItem(GDAL_DCAP_CREATE))
        return nullptr;
    return driver;
}

}  // namespace

LayerFormat FormatOf(const std::string& driverName, TextEncoding encoding) {
    GDALDriver* driver = FindDriver(driverName);
    if (!driver)
        throw GeoError("\"" + driverName + "\" is not a GDAL driver that writes vector layers");
    if (!driver->GetMetadataItem(GDAL_DMD_EXTENSION) &&
        !driver->GetMetadataItem(GDAL_DMD_EXTENSIONS))
        throw GeoError("GDAL's " + driverName + " writes no file (a database or memory): " +
                       "choose a file format such as GPKG");
    LayerFormat f;
    f.Driver = driverName;
    const std::string& d = f.Driver;
    f.Gpx = d == "GPX";
    f.Dxf = d == "DXF";
    f.OneLayerAFile =
        Among(d, {"ESRI Shapefile", "GeoJSON", "GeoJSONSeq", "FlatGeobuf", "CSV", "MapInfo File"});
    f.OneTypeALayer = Among(d, {"ESRI Shapefile", "OpenFileGDB", "FileGDB"});
    f.Wgs84Only = Among(d, {"GeoJSON", "GeoJSONSeq", "GPX", "KML", "LIBKML"});
    f.Geometry = !Among(d, {"XLSX", "ODS"});
    if (const char* types = driver->GetMetadataItem(GDAL_DMD_CREATIONFIELDDATATYPES))
        f.Integer64 = std::string(types).find("Integer64") != std::string::npos ||
                      Among(d, {"KML", "LIBKML"});  // attributes as text
    f.OneFile = Among(d, {"GPKG", "SQLite", "KML", "LIBKML", "GPX", "DXF", "XLSX", "ODS"});
    f.Appends = d == "GPKG";
    f.Transactions = Among(d, {"GPKG", "SQLite"});
    f.ShortFieldNames = d == "ESRI Shapefile";
    if (d == "CSV")
        f.LayerOptions.push_back("GEOMETRY=AS_WKT");
    if (d == "GeoJSON")
        f.LayerOptions.push_back("RFC7946=YES");
    // Shapefiles declare their code page in a .cpg; MapInfo tables in their
    // charset, which has no UTF-8: code page 1251 always.
    if (d == "ESRI Shapefile")
        f.LayerOptions.push_back(encoding == TextEncoding::Cp1251 ? "ENCODING=CP1251"
                                                                  : "ENCODING=UTF-8");
    else if (d == "MapInfo File")
        f.LayerOptions.push_back("ENCODING=CP1251");
    else if (encoding == TextEncoding::Cp1251 && d != "DXF")
        throw GeoError(d + " holds its text in UTF-8; --encoding cp1251 goes with shapefiles " +
                       "(declared in a .cpg) and with text and csv output");
    return f;
}

std::string DriverForName(const std::string& path) {
    GDALAllRegister();
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return {};
    const std::string extension = Lower(name.substr(dot + 1));
    std::vector<std::string> found;
    GDALDriverManager* manager = GetGDALDriverManager();
    for (int i = 0; i < manager->GetDriverCount(); ++i) {
        GDALDriver* driver = manager->GetDriver(i);
        if (!driver->GetMetadataItem(GDAL_DCAP_VECTOR) ||
            !driver->GetMetadataItem(GDAL_DCAP_CREATE))
            continue;
        const char* list = driver->GetMetadataItem(GDAL_DMD_EXTENSIONS);
        if (!list)
            list = driver->GetMetadataItem(GDAL_DMD_EXTENSION);
        if (!list)
            continue;
        std::istringstream words{Lower(list)};
        for (std::string word; words >> word;)
            if (word == extension)
                found.push_back(driver->GetDescription());
    }
    // Only the usual GIS formats go by their extension (a .txt is text, not
    // Geoconcept); where two drivers claim one, the first here: KML before
    // LIBKML, whose time per feature grows with the features written. Any
    // other driver is chosen by its name.
    for (const char* usual :
         {"GPKG", "ESRI Shapefile", "KML", "LIBKML", "GeoJSON", "GeoJSONSeq", "FlatGeobuf", "CSV",
          "GPX", "GML", "SQLite", "MapInfo File", "DXF", "XLSX", "ODS", "OpenFileGDB"})
        if (std::find(found.begin(), found.end(), usual) != found.end())
            return usual;
    return {};
}

bool IsLayerDriver(const std::string& name) {
    return FindDriver(name) != nullptr;
}

}  // namespace sheetpick::geo
