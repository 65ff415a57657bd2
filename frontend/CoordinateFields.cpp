#include "CoordinateFields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "CoordinateReader.h"
#include "PointErrors.h"
#include "SheetGrid.h"
#include "platform/Errors.h"

namespace {

constexpr int64_t SecondsPerMinute = 60;
constexpr int64_t SecondsPerDegree = sheetpick::ArcSecondsPerDegree;
constexpr int64_t FractionUnits = 100000;  // five decimals of a second
// "°MM'SS.FFFFF\"" after the degree places, and the degree places of a
// latitude field.
constexpr int AfterDegrees = 13;
constexpr int LeastDegreePlaces = 3;
constexpr int QuotedLength = 40;  // of a pasted text quoted in a message

// A slice of the field text as a whole number; only the degrees may be signed.
int64_t WholeNumber(const QString& slice, bool signAllowed, bool& negative) {
    int i = 0;
    negative = false;
    if (signAllowed && !slice.isEmpty() && (slice[0] == u'+' || slice[0] == u'-')) {
        negative = slice[0] == u'-';
        i = 1;
    }
    const auto refuse = [&] {
        return EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(slice).toStdString());
    };
    if (i == slice.size())
        throw refuse();
    int64_t value = 0;
    for (; i < slice.size(); ++i) {
        const char16_t c = slice[i].unicode();
        if (c < u'0' || c > u'9')
            throw refuse();
        value = value * 10 + (c - u'0');
    }
    return value;
}

struct FieldParts {
    bool negative;
    int64_t degrees, minutes, seconds, fraction;
};

FieldParts Parts(const QString& text) {
    QString dms = text;
    dms.replace(u' ', u'0');
    const int degreePlaces = std::max<int>(LeastDegreePlaces, dms.size() - AfterDegrees);
    const int minutesAt = degreePlaces + 1;
    FieldParts parts{};
    bool unused = false;
    parts.degrees = WholeNumber(dms.mid(0, degreePlaces), true, parts.negative);
    parts.minutes = WholeNumber(dms.mid(minutesAt, 2), false, unused);
    parts.seconds = WholeNumber(dms.mid(minutesAt + 3, 2), false, unused);
    parts.fraction = WholeNumber(dms.mid(minutesAt + 6, 5), false, unused);
    return parts;
}

QString Quoted(const QString& text) {
    const QString line = text.simplified();
    return QStringLiteral("«%1»").arg(
        line.size() > QuotedLength ? line.left(QuotedLength) + QStringLiteral("…") : line);
}

}  // namespace

double DmsToSeconds(const QString& text) {
    const FieldParts p = Parts(text);
    // Counted exactly in hundred-thousandths, so the one rounding is the division.
    const int64_t units =
        (p.degrees * SecondsPerDegree + p.minutes * SecondsPerMinute + p.seconds) * FractionUnits +
        p.fraction;
    const double value = static_cast<double>(units) / static_cast<double>(FractionUnits);
    return p.negative && units != 0 ? -value : value;
}

QString SixtyOrMore(const QString& text, const QString& field) {
    const FieldParts p = Parts(text);
    const auto line = [&](const char* part, int64_t value) {
        return QStringLiteral("%1: %2 (%3) должны быть меньше 60")
            .arg(field, QString::fromUtf8(part))
            .arg(value);
    };
    if (p.minutes >= SecondsPerMinute)
        return line("минуты", p.minutes);
    if (p.seconds >= SecondsPerMinute)
        return line("секунды", p.seconds);
    return {};
}

QString FieldTextOf(CoordinateKind kind, double seconds) {
    // FieldText writes a sign and three degree digits: "-012°30'00.00000\"".
    const QString text = FieldText(seconds);
    const bool negative = text.startsWith(u'-');
    const int degreeDigits = text.indexOf(u'°') - (negative ? 1 : 0);
    const bool fits = degreeDigits == LeastDegreePlaces &&
                      (kind == CoordinateKind::Longitude || !negative || text[1] == u'0');
    if (!fits)
        throw std::invalid_argument(QStringLiteral("Значение %1 не помещается в поле %2")
                                        .arg(text, kind == CoordinateKind::Latitude
                                                       ? QStringLiteral("широты")
                                                       : QStringLiteral("долготы"))
                                        .toStdString());
    if (kind == CoordinateKind::Longitude)
        return negative ? text : u' ' + text;
    return negative ? u'-' + text.mid(2) : text;
}

QString PastedCoordinate(CoordinateKind kind, const QString& pasted) {
    sheetpick::Coordinate coordinate;
    try {
        coordinate = sheetpick::ReadCoordinate(pasted.trimmed().toStdString());
    } catch (const sheetpick::ReadError& e) {
        throw std::invalid_argument(
            (QStringLiteral("Вставленный текст %1 не читается как координата\n")
                 .arg(Quoted(pasted)) +
             QString::fromUtf8(e.what()))
                .toStdString());
    }
    const sheetpick::Axis wanted =
        kind == CoordinateKind::Latitude ? sheetpick::Axis::Latitude : sheetpick::Axis::Longitude;
    if (coordinate.Kind != sheetpick::Axis::Unknown && coordinate.Kind != wanted)
        throw std::invalid_argument(
            (kind == CoordinateKind::Latitude
                 ? QStringLiteral("Вставлена долгота %1, а это поле широты")
                 : QStringLiteral("Вставлена широта %1, а это поле долготы"))
                .arg(Quoted(pasted))
                .toStdString());
    return FieldTextOf(kind, coordinate.ArcSeconds);
}

std::optional<std::pair<QString, QString>> PastedPoint(const QString& pasted) {
    const std::string text = pasted.trimmed().toStdString();
    sheetpick::Request point;
    try {
        point = sheetpick::ReadRequest(sheetpick::RequestText(text), {});
    } catch (const sheetpick::ReadError&) {
        return std::nullopt;
    }
    if (point.Ends != 1)
        return std::nullopt;
    return std::pair{FieldTextOf(CoordinateKind::Latitude, point.Lat[0]),
                     FieldTextOf(CoordinateKind::Longitude, point.Lon[0])};
}
