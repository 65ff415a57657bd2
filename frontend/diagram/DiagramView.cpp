#include "diagram/DiagramView.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Drawing.h"
#include "SheetGrid.h"
#include "diagram/DiagramStyle.h"
#include "diagram/Graticule.h"
#include "diagram/TracedPath.h"
#include "map/SheetFinder.h"
#include "map/TileLayer.h"

namespace {

constexpr double WheelStep = 1.25;  // zoom per notch
constexpr double MinPixels = 1e-6;  // pixels per arc-second, zoomed out to the whole earth
constexpr double MaxPixels = 2.0;   // zoomed in to a few arc-seconds
constexpr double FitMargin = 0.06;  // of the extent, on every side
constexpr int NotchDelta = 120;
constexpr int ClickSlop = 4;            // pixels a click may move and stay a click
constexpr double ScaleBarPixels = 100;  // about the scale bar's length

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
    setMouseTracking(true);  // the position under the mouse is shown
    viewport()->setMouseTracking(true);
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

void DiagramView::SetBaseMap(QPainterPath baseMap) {
    baseMap_ = std::move(baseMap);
    viewport()->update();
}

void DiagramView::SetTileLayer(map::TileLayer* tiles) {
    if (tiles_)
        disconnect(tiles_, nullptr, viewport(), nullptr);
    tiles_ = tiles;
    if (tiles_) {
        connect(tiles_, &map::TileLayer::TileArrived, viewport(), qOverload<>(&QWidget::update));
        connect(this, &DiagramView::ViewChanged, this, &DiagramView::ShowTiles,
                Qt::UniqueConnection);
        ShowTiles();
    }
    viewport()->update();
}

void DiagramView::ShowTiles() {
    if (tiles_ && tiles_->Enabled())
        tiles_->ShowView(mapToScene(viewport()->rect()).boundingRect(), transform().m11());
}

void DiagramView::SetTool(Tool tool) {
    tool_ = tool;
    sketch_.clear();
    pressed_ = false;
    setDragMode(tool == Tool::Look ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
    viewport()->setCursor(tool == Tool::Look ? Qt::OpenHandCursor : Qt::CrossCursor);
    viewport()->update();
}

void DiagramView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position().toPoint();
    pointer_ = mapToScene(pressedAt_);
    if (event->button() != Qt::LeftButton || tool_ == Tool::Look) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (tool_ == Tool::Box) {
        sketch_ = {pointer_};
        pressed_ = true;
    } else {
        sketch_.push_back(pointer_);
    }
    viewport()->update();
    event->accept();
}

void DiagramView::mouseMoveEvent(QMouseEvent* event) {
    mouse_ = mapToScene(event->position().toPoint());
    viewport()->update();
    emit Hovered(*mouse_);
    if (tool_ == Tool::Look) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    pointer_ = mapToScene(event->position().toPoint());
    viewport()->update();
    event->accept();
}

void DiagramView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (tool_ == Tool::Look) {
        QGraphicsView::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && (at - pressedAt_).manhattanLength() <= ClickSlop)
            emit Clicked(mapToScene(at));
        return;
    }
    if (tool_ == Tool::Box && pressed_ && event->button() == Qt::LeftButton) {
        pressed_ = false;
        const QPointF corner = sketch_.front(), opposite = mapToScene(at);
        sketch_.clear();
        viewport()->update();
        if ((at - pressedAt_).manhattanLength() > ClickSlop)
            emit BoxDrawn(corner, opposite);
    }
    event->accept();
}

void DiagramView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (tool_ == Tool::Polygon || tool_ == Tool::Route)
        EndShape();  // the double click's press has added its vertex already
    else
        QGraphicsView::mouseDoubleClickEvent(event);
}

void DiagramView::EndShape() {
    std::vector<QPointF> vertices;
    for (const QPointF& p : sketch_)  // a double click presses twice on one point
        if (vertices.empty() || vertices.back() != p)
            vertices.push_back(p);
    sketch_.clear();
    viewport()->update();
    const bool closed = tool_ == Tool::Polygon;
    if (vertices.size() >= (closed ? 3u : 2u))
        emit ShapeDrawn(vertices, closed);
}

void DiagramView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (tool_ == Tool::Polygon || tool_ == Tool::Route))
        EndShape();
    else if (event->key() == Qt::Key_Escape && !sketch_.empty()) {
        sketch_.clear();
        pressed_ = false;
        viewport()->update();
    } else if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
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
    if (!baseMap_.isEmpty()) {
        painter->save();
        painter->setPen(diagram::BaseMapPen());
        painter->setBrush(diagram::BaseMapBrush());
        const double turn = 2.0 * sheetpick::HalfTurn;
        const QRectF world = baseMap_.boundingRect();
        for (double shift = std::floor((rect.left() - world.right()) / turn) * turn;
             world.left() + shift < rect.right(); shift += turn)
            painter->drawPath(baseMap_.translated(shift, 0));
        painter->restore();
    }
    painter->save();
    painter->resetTransform();
    if (tiles_)
        tiles_->Draw(*painter, viewportTransform(), QRectF(viewport()->rect()));
    diagram::DrawGraticuleLines(*painter, viewportTransform(), QRectF(viewport()->rect()));
    painter->restore();
}

void DiagramView::leaveEvent(QEvent* event) {
    mouse_.reset();
    viewport()->update();
    QGraphicsView::leaveEvent(event);
}

QString DiagramView::CursorText() const {
    if (!mouse_ || std::abs(mouse_->y()) > sheetpick::QuarterTurn)
        return {};
    return map::WrittenDms(-mouse_->y(), true) + u' ' +
           map::WrittenDms(sheetpick::FoldLongitude(mouse_->x()), false);
}

DiagramView::ScaleBar DiagramView::ScaleBarNow() const {
    // Metres a pixel along the parallel through the middle of the view, on
    // the sheets' ellipsoid (Krassowsky 1940).
    constexpr double SemiMajor = 6378245.0, Flattening = 1 / 298.3;
    constexpr double E2 = Flattening * (2 - Flattening);
    const QTransform t = viewportTransform();
    const QPointF middle = mapToScene(viewport()->rect().center());
    const double lat = std::clamp(-middle.y() / diagram::SecondsPerRadian, -1.55, 1.55);
    const double metresPerSecond = SemiMajor * std::cos(lat) /
                                   std::sqrt(1 - E2 * std::sin(lat) * std::sin(lat)) /
                                   diagram::SecondsPerRadian;
    const double pixelsPerSecond = std::abs(t.m11());
    if (pixelsPerSecond <= 0 || metresPerSecond <= 0)
        return {};
    const double wanted = ScaleBarPixels * metresPerSecond / pixelsPerSecond;  // metres
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    const double metres = wanted >= 5 * power ? 5 * power : wanted >= 2 * power ? 2 * power : power;
    const QString text = metres >= 1000 ? QStringLiteral("%1 км").arg(metres / 1000)
                                        : QStringLiteral("%1 м").arg(metres);
    return {metres, metres / metresPerSecond * pixelsPerSecond, text};
}

void DiagramView::drawForeground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawForeground(painter, rect);
    painter->save();
    painter->resetTransform();
    const QRectF area(viewport()->rect());
    diagram::DrawGraticuleLabels(*painter, viewportTransform(), area);
    // The scale bar and the position under the mouse, over the map's foot,
    // clear of the graticule's labels.
    const QMarginsF labels = diagram::GraticuleMargins();
    const QFont font = diagram::DiagramFont(11);
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    const double foot = area.bottom() - labels.bottom() - metrics.height() - 6;
    const ScaleBar bar = ScaleBarNow();
    if (bar.Pixels > 0) {
        const QPointF start(area.left() + labels.left() + 10, foot + metrics.height());
        painter->setPen(QPen(Qt::black, 2));
        painter->drawLine(start, start + QPointF(bar.Pixels, 0));
        painter->drawLine(start, start - QPointF(0, 5));
        painter->drawLine(start + QPointF(bar.Pixels, 0), start + QPointF(bar.Pixels, -5));
        painter->setPen(Qt::black);
        painter->drawText(QRectF(start.x() + bar.Pixels + 6, foot, 120, metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, bar.Text);
    }
    const QString cursor = CursorText();
    if (!cursor.isEmpty()) {
        const double width = metrics.horizontalAdvance(cursor) + 8;
        const QRectF box(area.right() - width - 6, foot, width, metrics.height());
        painter->fillRect(box, QColor(255, 255, 255, 210));
        painter->setPen(Qt::black);
        painter->drawText(box, Qt::AlignCenter, cursor);
    }
    if (!sketch_.empty()) {
        painter->setPen(diagram::SketchPen());
        painter->setBrush(Qt::NoBrush);
        const QTransform t = viewportTransform();
        if (tool_ == Tool::Box) {
            painter->drawRect(QRectF(t.map(sketch_.front()), t.map(pointer_)).normalized());
        } else {
            QPolygonF line;
            for (const QPointF& p : sketch_)
                line << t.map(p);
            line << t.map(pointer_);
            painter->drawPolyline(line);
        }
    }
    painter->restore();
}
