#include "PointErrors.h"

#include <cmath>

#include "LineTracer.h"

using sheetpick::ArcSecondsPerDegree;

namespace {

constexpr long long FractionUnits = 100000;  // the fields' five decimals of a second

QString Limit(double seconds) {
    return QStringLiteral("±%1°").arg(static_cast<long long>(seconds / ArcSecondsPerDegree));
}

}  // namespace

QString FieldText(double seconds) {
    const long long units = std::llround(std::fabs(seconds) * FractionUnits);
    const long long whole = units / FractionUnits;
    const long long fraction = units % FractionUnits;
    const QChar zero(u'0');
    return QStringLiteral("%1%2°%3'%4.%5\"")
        .arg(seconds < 0 && units != 0 ? QStringLiteral("-") : QString())
        .arg(whole / ArcSecondsPerDegree, 3, 10, zero)
        .arg(whole / 60 % 60, 2, 10, zero)
        .arg(whole % 60, 2, 10, zero)
        .arg(fraction, 5, 10, zero);
}

QStringList OutOfRange(const std::vector<RequestedPoint>& points) {
    QStringList lines;
    const auto check = [&](const char* coordinate, const QString& point, double value,
                           double limit) {
        const QString what = QString::fromUtf8(coordinate) + QStringLiteral(" точки ") + point;
        if (!std::isfinite(value))
            lines << what + QStringLiteral(" не является числом");
        else if (std::fabs(value) > limit)
            lines << what + u' ' + FieldText(value) + QStringLiteral(" вне пределов ") +
                         Limit(limit);
    };
    for (const RequestedPoint& p : points) {
        check("Широта", p.Name, p.Lat, sheetpick::MaxLatitude);
        check("Долгота", p.Name, p.Lon, sheetpick::MaxLongitude);
    }
    return lines;
}
