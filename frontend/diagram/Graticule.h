#pragma once
// Meridians and parallels over the diagram, labelled in degrees and minutes
// along the left and bottom edges. The step grows with the view, from 1' to
// 30°, so that labels keep their distance at any zoom.
//
// Both functions draw with the painter in device coordinates; sceneToDevice
// maps the diagram's scene (arc-seconds, y = -latitude) onto `area`.

#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

namespace diagram {

void DrawGraticuleLines(QPainter& painter, const QTransform& sceneToDevice, const QRectF& area);
void DrawGraticuleLabels(QPainter& painter, const QTransform& sceneToDevice, const QRectF& area);

// "55°40' с.ш.", "37°30' в.д.", "0°": whole minutes of a scene coordinate;
// longitudes are read in -180°..180°.
QString LatitudeLabel(double sceneY);
QString LongitudeLabel(double sceneX);

}  // namespace diagram
