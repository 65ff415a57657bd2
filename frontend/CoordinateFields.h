#pragma once
// The main window's coordinate fields: the reading of their text into
// arc-seconds, and a pasted coordinate read into them.
//
// A latitude field shows "DDD°MM'SS.FFFFF\"" (mask !#99°99'99.99999";1;0),
// a "-" in its first place making the latitude south. A longitude field has
// a sign place before three degree digits, "SDDD°MM'SS.FFFFF\"" (mask
// !+999°99'99.99999";1;0), so that every longitude from -180° (west) to 360°
// can be typed: "-1694800" is 169°48' west.

#include <QString>
#include <optional>
#include <utility>

enum class CoordinateKind { Latitude, Longitude };

// Arc-seconds of a field's read-out text: the degree places (three, or a
// sign and three), then "°MM'SS.FFFFF\"" at fixed positions whose fixed
// characters are not read; spaces count as zeros, the degrees may carry a
// sign. A "-" negates the whole value: -12°30' is -45 000. Throws
// EConvertError "'<slice>' is not a valid floating point value" for a slice
// that is not a whole number.
double DmsToSeconds(const QString& text);

// The Russian line for a field text whose minutes or seconds are 60 or
// more, naming the field as `field` ("Долгота точки А"); empty when both are
// below 60. Throws as DmsToSeconds for a text that is not a number.
QString SixtyOrMore(const QString& text, const QString& field);

// The read-out text of a field of `kind` that shows `seconds`, rounded to
// the fields' 0.00001". Throws std::invalid_argument, in Russian, for a value
// whose degrees do not fit the field's places.
QString FieldTextOf(CoordinateKind kind, double seconds);

// A pasted text as the read-out text of a field of `kind`: one coordinate in
// any form the core's reader takes (CoordinateReader.h: decimal degrees,
// degrees, minutes and seconds with any marks, hemisphere letters). Throws
// std::invalid_argument, in Russian first, for a text it cannot read, a
// coordinate of the other kind (a longitude pasted into a latitude field) or
// one that does not fit the field.
QString PastedCoordinate(CoordinateKind kind, const QString& pasted);

// A pasted point ("55.75 37.62", "55°45'N 37°37'E": latitude first, as the
// core reads a request) as the read-out texts of a latitude field and of a
// longitude field; none for a text that is not one point. Throws as
// FieldTextOf for a coordinate that does not fit its field.
std::optional<std::pair<QString, QString>> PastedPoint(const QString& pasted);
