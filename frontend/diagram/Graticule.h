#pragma once
// Meridians and parallels over the diagram, labelled in degrees and minutes
// along the left and bottom edges. The step grows with the view, from 1' to
// 30°, so that labels keep their distance at any zoom.
//
// Both functions draw with the painter in device coordinates; sceneToDevice
// maps the diagram's scene (arc-seconds, y = -latitude) onto `area`.

#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

class QPainter;
class QPaintDevice;

namespace diagram {

void DrawGraticuleLines(QPainter& painter, const QTransform& sceneToDevice, const QRectF& area);
void DrawGraticuleLabels(QPainter& painter, const QTransform& sceneToDevice, const QRectF& area);

// One label of the graticule: its box in device pixels, and what it says.
struct GraticuleLabel {
    QRectF Box;
    QString Text;
};

// The labels DrawGraticuleLabels draws, measured on `device` (the screen
// when none): latitudes along the left edge, longitudes along the bottom.
std::vector<GraticuleLabel> GraticuleLabels(const QTransform& sceneToDevice, const QRectF& area,
                                            const QPaintDevice* device = nullptr);
std::vector<QRectF> GraticuleLabelBoxes(const QTransform& sceneToDevice, const QRectF& area,
                                        const QPaintDevice* device = nullptr);

// The room the labels take along the left and bottom edges, in pixels: a
// drawing fitted inside the rest stays clear of them.
QMarginsF GraticuleMargins();

// "55°40' с.ш.", "37°30' в.д.", "0°": whole minutes of a scene coordinate;
// longitudes are read in -180°..180°.
QString LatitudeLabel(double sceneY);
QString LongitudeLabel(double sceneX);

}  // namespace diagram
