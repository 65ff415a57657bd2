#pragma once
// Russian words for the sheet index's refusal of a request: which point,
// which coordinate, and the range it must keep to, e.g.
//   Широта точки А 095°00'00.00000" вне пределов ±90°
// The limits are the index's own (LineTracer.h); the window asks only after
// the index has refused, so it never decides on its own what is accepted.

#include <QString>
#include <QStringList>
#include <vector>

struct RequestedPoint {
    QString Name;     // as the window calls it: "А" or "В"
    double Lat, Lon;  // arc-seconds, as handed to the index
};

// A value in the coordinate fields' layout, "DDD°MM'SS.FFFFF\"", with a
// leading "-" when negative; rounded to the fields' 0.00001".
QString FieldText(double seconds);

// One line for every coordinate of `points` that the index's limits refuse;
// empty when none does.
QStringList OutOfRange(const std::vector<RequestedPoint>& points);
