#include "diagram/DiagramView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "diagram/Graticule.h"

namespace {

constexpr double WheelStep = 1.25;  // zoom per notch
constexpr double MinPixels = 1e-6;  // pixels per arc-second, zoomed out to the whole earth
constexpr double MaxPixels = 2.0;   // zoomed in to a few arc-seconds
constexpr double FitMargin = 0.06;  // of the extent, on every side
constexpr int NotchDelta = 120;

}  // namespace

DiagramView::DiagramView(QWidget* parent) : QGraphicsView(parent) {
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);  // the labels follow the edges
    setBackgroundBrush(Qt::white);
}

void DiagramView::Fit(const QRectF& extent, double aspect) {
    extent_ = extent;
    aspect_ = aspect;
    fitted_ = true;
    QRectF shown =
        extent.isEmpty() ? QRectF(extent.center() - QPointF(300, 300), QSizeF(600, 600)) : extent;
    shown = shown.marginsAdded(QMarginsF(shown.width() * FitMargin, shown.height() * FitMargin,
                                         shown.width() * FitMargin, shown.height() * FitMargin));
    // Room to pan well past the drawing.
    setSceneRect(shown.marginsAdded(
        QMarginsF(shown.width() * 4, shown.height() * 4, shown.width() * 4, shown.height() * 4)));
    // Inside the room the graticule's labels leave along the left and bottom edges.
    const QMarginsF labels = diagram::GraticuleMargins();
    const QSizeF room = QSizeF(viewport()->size()).shrunkBy(labels).expandedTo(QSizeF(1, 1));
    const double scale =
        std::min(room.width() / (shown.width() * aspect_), room.height() / shown.height());
    setTransform(QTransform::fromScale(scale * aspect_, scale));
    // The middle of the room, not of the viewport, shows the middle of the drawing.
    const QPointF offset((labels.right() - labels.left()) / 2,
                         (labels.bottom() - labels.top()) / 2);
    centerOn(shown.center() + QPointF(offset.x() / (scale * aspect_), offset.y() / scale));
    emit ViewChanged();
}

void DiagramView::ZoomAt(double factor, const QPoint& anchor) {
    const double now = transform().m22();
    factor = std::clamp(now * factor, MinPixels, MaxPixels) / now;
    if (factor == 1)
        return;
    const QPointF before = mapToScene(anchor);
    scale(factor, factor);
    // Scroll the scene point that was under the anchor back under it.
    const QPointF drift = mapFromScene(before) - QPointF(anchor);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(drift.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(drift.y()));
    fitted_ = false;
    emit ViewChanged();
}

void DiagramView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / double(NotchDelta);
    if (notches == 0)
        return;
    ZoomAt(std::pow(WheelStep, notches), event->position().toPoint());
    event->accept();
}

void DiagramView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
        ZoomAt(WheelStep, viewport()->rect().center());
    else if (event->key() == Qt::Key_Minus)
        ZoomAt(1 / WheelStep, viewport()->rect().center());
    else
        QGraphicsView::keyPressEvent(event);
}

void DiagramView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (fitted_)
        Fit(extent_, aspect_);
    else
        emit ViewChanged();
}

void DiagramView::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    emit ViewChanged();
}

void DiagramView::drawBackground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawBackground(painter, rect);
    painter->save();
    painter->resetTransform();
    diagram::DrawGraticuleLines(*painter, viewportTransform(), QRectF(viewport()->rect()));
    painter->restore();
}

void DiagramView::drawForeground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawForeground(painter, rect);
    painter->save();
    painter->resetTransform();
    diagram::DrawGraticuleLabels(*painter, viewportTransform(), QRectF(viewport()->rect()));
    painter->restore();
}
