#include "map/SheetFinder.h"

#include <algorithm>

#include <QStringList>
#include <cmath>
#include <stdexcept>

#include "CodePage.h"
#include "Crs.h"
#include "Formatting.h"
#include "SheetGrid.h"
#include "SheetOutline.h"

namespace map {

namespace {

using sheetpick::ArcSecondsPerDegree;

QString Utf8(const std::string& cp1251) {
    return QString::fromStdString(sheetpick::Utf8FromCp1251(cp1251));
}

QString Names(const std::vector<sheetpick::SheetId>& sheets, bool southMark) {
    QStringList names;
    for (const auto& s : sheets)
        names << WrittenName(s, southMark);
    return names.join(QStringLiteral(", "));
}

}  // namespace

sheetpick::IssuedSheet FindSheet(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        throw std::runtime_error("Введите номенклатуру листа, например N-37-4-В-а-4");
    try {
        return sheetpick::ParseIssued(sheetpick::Cp1251FromUtf8(trimmed.toStdString()));
    } catch (const std::exception& e) {
        throw std::runtime_error(QStringLiteral("Лист \"%1\" не найден: %2")
                                     .arg(trimmed, QString::fromStdString(e.what()))
                                     .toStdString());
    }
}

QString WrittenName(const sheetpick::SheetId& sheet, bool southMark) {
    return Utf8(southMark ? sheet.MarkedName() : sheet.Name());
}

QString WrittenName(const sheetpick::IssuedSheet& sheet, bool southMark) {
    return Utf8(southMark ? sheet.MarkedName() : sheet.Name());
}

std::optional<GaussKruger> GaussKrugerCorners(const sheetpick::SheetEdges& e) {
    const int zone = sheetpick::geo::GaussKrugerZone(e);
    if (zone < sheetpick::geo::FirstGaussKrugerZone || zone > sheetpick::geo::LastGaussKrugerZone)
        return std::nullopt;
    try {
        sheetpick::geo::CrsTransform transform(
            sheetpick::geo::ResolveCrs(sheetpick::geo::DefaultSheetCrs),
            sheetpick::geo::ResolveCrs(sheetpick::geo::GaussKrugerCrs(zone)));
        GaussKruger out{zone, {}};
        const double lats[4] = {e.North, e.North, e.South, e.South};
        const double lons[4] = {e.West, e.East, e.East, e.West};
        for (int i = 0; i < 4; ++i) {
            const auto [east, north] =
                transform.Forward(lons[i] / ArcSecondsPerDegree, lats[i] / ArcSecondsPerDegree);
            out.Corners[i] = {north, east};
        }
        return out;
    } catch (const sheetpick::geo::GeoError&) {
        return std::nullopt;
    }
}

QString WrittenDms(double arcSeconds, bool latitude) {
    QString text = QString::fromStdString(sheetpick::Dms(arcSeconds, latitude));
    const QChar hemisphere = text.back();
    text.chop(1);
    return text + (hemisphere == u'N'   ? QStringLiteral(" с.ш.")
                   : hemisphere == u'S' ? QStringLiteral(" ю.ш.")
                   : hemisphere == u'E' ? QStringLiteral(" в.д.")
                                        : QStringLiteral(" з.д."));
}

QString Describe(const sheetpick::IssuedSheet& issued, bool southMark) {
    // The last row reaches past the pole: its edge is the pole.
    const sheetpick::SheetEdges e = sheetpick::DrawnBounds(issued);
    const sheetpick::SheetId& sheet = issued.First;
    const auto dms = WrittenDms;
    QStringList lines;
    lines << QStringLiteral("Лист %1, масштаб %2")
                 .arg(WrittenName(issued, southMark),
                      QString::fromLatin1(sheetpick::Scales[sheet.Scale()].Title));
    lines << QStringLiteral("Север %1, юг %2, запад %3, восток %4")
                 .arg(dms(e.North, true), dms(e.South, true), dms(e.West, false),
                      dms(e.East, false));
    if (const auto gk = GaussKrugerCorners(e)) {
        const char* corner[4] = {"СЗ", "СВ", "ЮВ", "ЮЗ"};
        QStringList xy;
        for (int i = 0; i < 4; ++i)
            xy << QStringLiteral("%1 x=%2 y=%3")
                      .arg(QString::fromUtf8(corner[i]))
                      .arg(gk->Corners[i].x(), 0, 'f', 1)
                      .arg(gk->Corners[i].y(), 0, 'f', 1);
        lines << QStringLiteral("Гаусс-Крюгер, зона %1: %2")
                     .arg(gk->Zone)
                     .arg(xy.join(QStringLiteral("; ")));
    }
    lines << QStringLiteral("Соседние: %1").arg(Names(sheet.Neighbours(), southMark));
    if (sheet.Scale() > 0)
        lines << QStringLiteral("Входит в: %1")
                     .arg(WrittenName(sheet.Parent(sheet.Scale() - 1), southMark));
    if (sheet.Scale() + 1 < sheetpick::SheetScaleCount)
        lines << QStringLiteral("Делится на: %1")
                     .arg(Names(sheet.Children(sheet.Scale() + 1), southMark));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace map
