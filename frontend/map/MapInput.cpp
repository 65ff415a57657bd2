#include "map/MapInput.h"

#include <QFileInfo>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "FeatureReader.h"
#include "SheetGrid.h"

namespace map {

namespace {

constexpr double QuarterTurn = sheetpick::HalfTurn / 2;  // 90 degrees in arc-seconds

sheetpick::LatLon FromScene(const QPointF& p) {
    return {std::clamp(-p.y(), -QuarterTurn, QuarterTurn), p.x()};
}

std::vector<sheetpick::LatLon> FromScene(const std::vector<QPointF>& points) {
    std::vector<sheetpick::LatLon> out;
    for (const QPointF& p : points)
        out.push_back(FromScene(p));
    return out;
}

}  // namespace

std::vector<MapInput> ReadFile(const QString& path, QStringList* problems) {
    const QString shortName = QFileInfo(path).fileName();
    std::unique_ptr<sheetpick::geo::FeatureSource> source;
    try {
        source = sheetpick::geo::FeatureSource::Open(path.toStdString(), {});
    } catch (const std::exception& e) {
        throw std::runtime_error(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                                     .arg(shortName, QString::fromStdString(e.what()))
                                     .toStdString());
    }
    if (!source)
        throw std::runtime_error(
            QStringLiteral("Файл \"%1\" не распознан как векторные данные").arg(shortName).toStdString());
    std::vector<MapInput> inputs;
    source->ForEach([&](const sheetpick::geo::Feature& f) {
        if (!f.Error.empty()) {
            if (problems)
                problems->append(QString::fromStdString(f.Error));
            return;
        }
        if (f.Points.empty() && f.Routes.empty() && f.Areas.empty())
            return;
        inputs.push_back({QStringLiteral("%1: %2 %3").arg(shortName, QString::fromStdString(f.Layer),
                                                         QString::fromStdString(f.Id)),
                          f.Points, f.Routes, f.Areas});
    });
    if (inputs.empty())
        throw std::runtime_error(
            QStringLiteral("В файле \"%1\" нет объектов с геометрией").arg(shortName).toStdString());
    return inputs;
}

MapInput DrawnBox(const QPointF& corner, const QPointF& opposite) {
    const QRectF box = QRectF(corner, opposite).normalized();
    const sheetpick::LatLon sw = FromScene(box.bottomLeft()), ne = FromScene(box.topRight());
    MapInput input{QStringLiteral("рамка"), {}, {}, {}};
    input.Areas.push_back({{sw, {sw.Lat, ne.Lon}, ne, {ne.Lat, sw.Lon}}, {}});
    return input;
}

MapInput DrawnPolygon(const std::vector<QPointF>& vertices) {
    MapInput input{QStringLiteral("полигон"), {}, {}, {}};
    input.Areas.push_back({FromScene(vertices), {}});
    return input;
}

MapInput DrawnRoute(const std::vector<QPointF>& vertices) {
    return {QStringLiteral("маршрут"), {}, {FromScene(vertices)}, {}};
}

void AddTo(sheetpick::Choice& choice, const MapInput& input) {
    for (const sheetpick::LatLon& p : input.Points)
        choice.AddPoint(p);
    for (const auto& route : input.Routes)
        choice.AddRoute(route);
    choice.AddAreas(input.Areas);
}

}  // namespace map
