#include "diagram/Graticule.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "Drawing.h"
#include "SheetGrid.h"
#include "diagram/DiagramStyle.h"

namespace diagram {

namespace {

constexpr double SecondsPerMinute = 60;
constexpr double MinLongitudeGap = 120;  // pixels between meridians' labels
constexpr double MinLatitudeGap = 36;    // pixels between parallels' labels
constexpr double LabelPad = 2;           // pixels round a label's text

// Steps in arc-seconds: minutes, then degrees.
constexpr std::array<double, 17> Steps{60,    120,   300,   600,    900,   1200,
                                       1800,  3600,  7200,  10800,  18000, 21600,
                                       36000, 54000, 72000, 108000, 162000};

double StepFor(double pixelsPerSecond, double gap) {
    for (double step : Steps)
        if (step * pixelsPerSecond >= gap)
            return step;
    return Steps.back();
}

QString DegreesMinutes(double seconds, const char* positive, const char* negative) {
    const long long minutes = std::llround(std::fabs(seconds) / SecondsPerMinute);
    const QString text =
        QStringLiteral("%1°%2'").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    if (minutes == 0)
        return QStringLiteral("0°");
    return text + QLatin1Char(' ') + QString::fromUtf8(seconds > 0 ? positive : negative);
}

struct Lines {
    double first, last, step;
};

// The multiples of `step` between a and b.
Lines Within(double a, double b, double step) {
    if (a > b)
        std::swap(a, b);
    return {std::ceil(a / step) * step, std::floor(b / step) * step, step};
}

struct Grid {
    Lines meridians, parallels;
};

Grid GridFor(const QTransform& sceneToDevice, const QRectF& area) {
    const QRectF scene = sceneToDevice.inverted().mapRect(area);
    const double sx = std::fabs(sceneToDevice.m11()), sy = std::fabs(sceneToDevice.m22());
    // Parallels from pole to pole only (the grid's last row reaches past it).
    return {Within(scene.left(), scene.right(), StepFor(sx, MinLongitudeGap)),
            Within(std::max<double>(scene.top(), -sheetpick::QuarterTurn),
                   std::min<double>(scene.bottom(), sheetpick::QuarterTurn),
                   StepFor(sy, MinLatitudeGap))};
}

}  // namespace

QString LatitudeLabel(double sceneY) {
    return DegreesMinutes(-sceneY, "с.ш.", "ю.ш.");
}

QString LongitudeLabel(double sceneX) {
    return DegreesMinutes(sheetpick::FoldLongitude(sceneX), "в.д.", "з.д.");
}

void DrawGraticuleLines(QPainter& painter, const QTransform& sceneToDevice, const QRectF& area) {
    const Grid grid = GridFor(sceneToDevice, area);
    painter.save();
    painter.setClipRect(area);
    painter.setPen(GraticulePen());
    for (double x = grid.meridians.first; x <= grid.meridians.last; x += grid.meridians.step) {
        const double dx = sceneToDevice.map(QPointF(x, 0)).x();
        painter.drawLine(QPointF(dx, area.top()), QPointF(dx, area.bottom()));
    }
    for (double y = grid.parallels.first; y <= grid.parallels.last; y += grid.parallels.step) {
        const double dy = sceneToDevice.map(QPointF(0, y)).y();
        painter.drawLine(QPointF(area.left(), dy), QPointF(area.right(), dy));
    }
    painter.restore();
}

std::vector<GraticuleLabel> GraticuleLabels(const QTransform& sceneToDevice, const QRectF& area,
                                            const QPaintDevice* device) {
    const Grid grid = GridFor(sceneToDevice, area);
    const QFontMetricsF metrics =
        device ? QFontMetricsF(LabelFont(), device) : QFontMetricsF(LabelFont());
    std::vector<GraticuleLabel> labels;
    const auto label = [&](const QPointF& at, const QString& text, bool centred) {
        QRectF box(QPointF(0, 0),
                   QSizeF(metrics.horizontalAdvance(text) + 2 * LabelPad, metrics.height()));
        box.moveTopLeft(centred ? at - QPointF(box.width() / 2, 0) : at);
        if (area.contains(box))  // a label cut by the edge reads wrong
            labels.push_back({box, text});
    };
    const double bottom = area.bottom() - metrics.height() - LabelPad;
    for (double x = grid.meridians.first; x <= grid.meridians.last; x += grid.meridians.step) {
        const double dx = sceneToDevice.map(QPointF(x, 0)).x();
        label(QPointF(dx, bottom), LongitudeLabel(x), true);
    }
    for (double y = grid.parallels.first; y <= grid.parallels.last; y += grid.parallels.step) {
        const double dy = sceneToDevice.map(QPointF(0, y)).y();
        if (dy > bottom - metrics.height())
            continue;  // the corner belongs to the meridians' labels
        label(QPointF(area.left() + LabelPad, dy - metrics.height() / 2), LatitudeLabel(y), false);
    }
    return labels;
}

std::vector<QRectF> GraticuleLabelBoxes(const QTransform& sceneToDevice, const QRectF& area,
                                        const QPaintDevice* device) {
    std::vector<QRectF> boxes;
    for (const GraticuleLabel& label : GraticuleLabels(sceneToDevice, area, device))
        boxes.push_back(label.Box);
    return boxes;
}

void DrawGraticuleLabels(QPainter& painter, const QTransform& sceneToDevice, const QRectF& area) {
    painter.save();
    painter.setClipRect(area);
    painter.setFont(LabelFont());
    for (const GraticuleLabel& label : GraticuleLabels(sceneToDevice, area, painter.device())) {
        painter.fillRect(label.Box, QColor(255, 255, 255, 210));
        painter.setPen(GraticuleLabelColour());
        painter.drawText(label.Box, Qt::AlignCenter, label.Text);
    }
    painter.restore();
}

QMarginsF GraticuleMargins() {
    const QFontMetricsF metrics(LabelFont());
    // The widest latitude labels, and one line of longitude labels.
    const double widest =
        std::max(metrics.horizontalAdvance(LatitudeLabel(sheetpick::QuarterTurn - 60)),
                 metrics.horizontalAdvance(LatitudeLabel(60 - sheetpick::QuarterTurn)));
    const double left = widest + 3 * LabelPad;
    return {left, 0, 0, metrics.height() + 2 * LabelPad};
}

}  // namespace diagram
