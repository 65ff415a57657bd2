#pragma once
// How the diagram looks, in one place: the screen, the pictures and the
// printed page draw with the same pens, and the legend repeats them.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

namespace diagram {

inline constexpr double PointRadius = 3.5;  // pixels
inline constexpr double LabelMargin = 3;    // pixels kept between a label and its sheet's edge

inline QPen Cosmetic(QColor colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, width, style);
    pen.setCosmetic(true);
    return pen;
}

inline QPen ChosenPen() {
    return Cosmetic(QColor(40, 40, 40), 1.2);
}
inline QBrush ChosenBrush() {
    return QColor(255, 236, 170);
}
// Over the tiles of a web map, which must show through.
inline QBrush ChosenOverTilesBrush() {
    return QColor(255, 236, 170, 110);
}
inline QColor ChosenLabelColour() {
    return QColor(20, 20, 20);
}
inline QPen NeighbourPen() {
    return Cosmetic(QColor(170, 170, 170), 1.0, Qt::DashLine);
}
inline QColor NeighbourLabelColour() {
    return QColor(150, 150, 150);
}
inline QPen PlanePen() {
    return Cosmetic(QColor(20, 90, 200), 2.0);
}
inline QPen SpherePen() {
    return Cosmetic(QColor(200, 30, 30), 2.0);
}
inline QPen PointPen() {
    return Cosmetic(QColor(0, 0, 0), 1.0);
}
inline QBrush PointBrush() {
    return QColor(255, 255, 255);
}
// The selected sheet (from the list or a click on the map).
inline QPen HighlightPen() {
    return Cosmetic(QColor(200, 30, 30), 2.5);
}
inline QBrush HighlightBrush() {
    return QColor(255, 200, 120, 170);
}
// Files' features and shapes drawn on the map.
inline QPen InputPen() {
    return Cosmetic(QColor(120, 20, 160), 2);
}
inline QBrush InputAreaBrush() {
    return QColor(150, 60, 200, 50);
}
// The countries under the sheets.
inline QPen BaseMapPen() {
    return Cosmetic(QColor(150, 140, 120), 0.8);
}
inline QBrush BaseMapBrush() {
    return QColor(238, 234, 222);
}
// A shape being drawn.
inline QPen SketchPen() {
    return Cosmetic(QColor(200, 30, 30), 1.5, Qt::DashLine);
}
inline QPen GraticulePen() {
    return Cosmetic(QColor(120, 150, 190, 110), 1.0, Qt::DotLine);
}
inline QColor GraticuleLabelColour() {
    return QColor(50, 80, 130);
}

// Pixel sizes: the pictures, the PDF and the printed page are all drawn at
// 96 pixels to the inch, so the screen's sizes hold everywhere.
inline QFont DiagramFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
inline QFont LabelFont() {
    return DiagramFont(10);
}

}  // namespace diagram
