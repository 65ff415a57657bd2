#pragma once
// What the map window chooses sheets for besides the main window's requests:
// the features of opened files (read through geo/, as sheetpick-cli reads
// them: the same datum and transformation) and the shapes drawn on the map
// (a box, a polygon, a route). Geometry in arc-seconds of the sheets' datum,
// latitude signed, longitude east.
//
// Both kinds are floating-point geometry, so they go to the core's choice
// with its default edge tolerance; the main window's typed coordinates go
// with Tolerance 0 (SheetDiagram).

#include <QPointF>
#include <QString>
#include <atomic>
#include <exception>
#include <vector>

#include "AreaCover.h"
#include "Choice.h"

namespace map {

struct MapInput : sheetpick::Shapes {
    QString Title;  // "track.gpx: tracks 1", "рамка", ...
};

// Every feature of every layer of the vector file at `path` (GPX, KML/KMZ,
// GeoJSON, Shapefile, GeoPackage, ...), one input a feature. Throws
// std::runtime_error with a Russian message for a file that cannot be read,
// or of which no feature can be taken (naming the first feature's reason);
// a feature that cannot be read is skipped and named in `problems`. What the
// user should know of the file as a whole (a layer that states no CRS and is
// taken in the sheets' datum, a transformation without a datum shift, a
// position past its Gauss-Krüger zone, an address in the network the file
// refers to, which is never fetched) is said in `notes`, in Russian, once.
// Throws ReadingCancelled as soon as `cancelled` (if given) is set.
// A file is read as sheetpick-cli reads it: by the drivers of the formats it
// documents, without the network, and an SQLite file or GeoPackage with a
// virtual table that may read other files is refused.
std::vector<MapInput> ReadFile(const QString& path, QStringList* problems = nullptr,
                               QStringList* notes = nullptr,
                               const std::atomic<bool>* cancelled = nullptr);

struct ReadingCancelled : std::exception {
    const char* what() const noexcept override { return "reading cancelled"; }
};

// Shapes drawn on the map, from scene points (x = longitude, y = -latitude,
// arc-seconds); latitudes are held within the poles.
MapInput DrawnBox(const QPointF& corner, const QPointF& opposite);
MapInput DrawnPolygon(const std::vector<QPointF>& vertices);
MapInput DrawnRoute(const std::vector<QPointF>& vertices);

// Adds the input's points, routes and areas to `choice` (Choice::Add): all of
// them, or none, throwing std::invalid_argument as the choice does.
void AddTo(sheetpick::Choice& choice, const MapInput& input);

}  // namespace map
