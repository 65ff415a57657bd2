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

std::vector<MapInput> ReadFile(const QString& path, QStringList* problems, QStringList* notes,
                               const std::atomic<bool>* cancelled) {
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
        throw std::runtime_error(QStringLiteral("Файл \"%1\" не распознан как векторные данные")
                                     .arg(shortName)
                                     .toStdString());
    std::vector<MapInput> inputs;
    QStringList refused;
    bool said[sheetpick::geo::Notice::KindCount] = {};
    source->ForEach([&](const sheetpick::geo::Feature& f) {
        if (cancelled && *cancelled)
            throw ReadingCancelled();
        for (const sheetpick::geo::Notice& notice : f.Notices) {
            if (!notes || said[notice.What])
                continue;
            said[notice.What] = true;
            const QString layer = QString::fromStdString(f.Layer);
            switch (notice.What) {
                case sheetpick::geo::Notice::NoCrs:
                    notes->append(QStringLiteral("слой «%1» не указывает систему координат: "
                                                 "принят в СК-42")
                                      .arg(layer));
                    break;
                case sheetpick::geo::Notice::Offline:
                    notes->append(
                        QStringLiteral("файл ссылается на адрес в сети, который не "
                                       "запрашивается: файлы читаются без сети"));
                    break;
                case sheetpick::geo::Notice::Ballpark:
                    notes->append(QStringLiteral("слой «%1» переведён в СК-42 без сдвига датума "
                                                 "(ошибка до сотен метров)")
                                      .arg(layer));
                    break;
                default:
                    notes->append(QStringLiteral("в слое «%1» есть точки за перекрытием зоны "
                                                 "Гаусса–Крюгера")
                                      .arg(layer));
            }
        }
        if (!f.Error.empty()) {
            refused.append(QString::fromStdString(f.Error));
            return;
        }
        if (f.Empty())
            return;
        inputs.push_back({f, QStringLiteral("%1: %2 %3")
                                 .arg(shortName, QString::fromStdString(f.Layer),
                                      QString::fromStdString(f.Id))});
    });
    if (problems)
        *problems += refused;
    if (inputs.empty() && !refused.isEmpty())
        throw std::runtime_error(QStringLiteral("Ни один объект файла \"%1\" не принят: %2")
                                     .arg(shortName, refused.front())
                                     .toStdString());
    if (inputs.empty())
        throw std::runtime_error(QStringLiteral("В файле \"%1\" нет объектов с геометрией")
                                     .arg(shortName)
                                     .toStdString());
    return inputs;
}

MapInput DrawnBox(const QPointF& corner, const QPointF& opposite) {
    const QRectF box = QRectF(corner, opposite).normalized();
    const sheetpick::LatLon sw = FromScene(box.bottomLeft()), ne = FromScene(box.topRight());
    MapInput input{{}, QStringLiteral("рамка")};
    input.Areas.push_back({{sw, {sw.Lat, ne.Lon}, ne, {ne.Lat, sw.Lon}}, {}});
    return input;
}

MapInput DrawnPolygon(const std::vector<QPointF>& vertices) {
    MapInput input{{}, QStringLiteral("полигон")};
    input.Areas.push_back({FromScene(vertices), {}});
    return input;
}

MapInput DrawnRoute(const std::vector<QPointF>& vertices) {
    return {{{}, {FromScene(vertices)}, {}}, QStringLiteral("маршрут")};
}

void AddTo(sheetpick::Choice& choice, const MapInput& input) {
    choice.Add(input);
}

}  // namespace map
