#pragma once
// The view of the sheet diagram: the wheel zooms about the point under the
// cursor (the + and - keys about the middle), dragging pans, Fit() shows
// everything clear of the graticule's labels. The map's aspect (see
// SheetDiagram::Aspect) is part of the view's transform, and the graticule is
// drawn by the view itself, behind and over the scene.
//
// Tools: Look (drag pans, a click reports its point), Box (drag a box),
// Polygon and Route (click the vertices; a double click, or Enter, ends the
// shape; Escape drops it). The shape being drawn is sketched over the map.

#include <QGraphicsView>
#include <QPainterPath>
#include <optional>
#include <vector>

namespace map {
class TileLayer;
}

class DiagramView : public QGraphicsView {
    Q_OBJECT

public:
    explicit DiagramView(QWidget* parent = nullptr);

    // The base map drawn under the sheets (scene coordinates, longitudes
    // -180..180 degrees; drawn again a turn east and west where it shows);
    // empty: none.
    void SetBaseMap(QPainterPath baseMap);

    // The tile layer drawn over the base map and under the sheets (not
    // owned; null: none). The view tells it what it shows as it moves.
    void SetTileLayer(map::TileLayer* tiles);
    // Tells the tile layer what the view shows now (done on every move).
    void ShowTiles();

    enum class Tool { Look, Box, Polygon, Route };
    void SetTool(Tool tool);
    Tool CurrentTool() const { return tool_; }

    // Shows `extent` (scene coordinates) whole and centred, a degree of
    // longitude drawn `aspect` times as wide as a degree of latitude.
    void Fit(const QRectF& extent, double aspect);
    // Zooms by `factor` about the viewport point `anchor`.
    void ZoomAt(double factor, const QPoint& anchor);

    // What the foot of the map says: the position under the mouse in the
    // sheets' datum ("55°45'12" с.ш. 37°37'10" в.д."; empty when the mouse
    // is off the map), and the scale bar, a round length in metres
    // (1, 2 or 5 times a power of ten) and its length in pixels.
    QString CursorText() const;
    struct ScaleBar {
        double Metres = 0;
        double Pixels = 0;
        QString Text;  // "500 м", "2 км"
    };
    ScaleBar ScaleBarNow() const;

signals:
    // The transform changed: labels may need showing or hiding.
    void ViewChanged();
    // A click without dragging, with the Look tool (scene point).
    void Clicked(QPointF at);
    // The mouse moved over the map (scene point), with any tool.
    void Hovered(QPointF at);
    // A box dragged from one corner to the other (scene points).
    void BoxDrawn(QPointF corner, QPointF opposite);
    // A polygon or a route ended (scene points, at least 3 or 2 of them).
    void ShapeDrawn(std::vector<QPointF> vertices, bool closed);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;  // + and - zoom about the middle
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;  // panning moves the labels' neighbours
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF extent_;
    double aspect_ = 1;
    bool fitted_ = false;  // showing the whole extent; kept so on resizing
    void EndShape();

    Tool tool_ = Tool::Look;
    QPainterPath baseMap_;
    map::TileLayer* tiles_ = nullptr;
    QPoint pressedAt_;              // viewport pixels
    std::vector<QPointF> sketch_;   // scene points of the shape being drawn
    QPointF pointer_;               // scene point under the mouse while drawing
    std::optional<QPointF> mouse_;  // scene point under the mouse, any tool
    bool pressed_ = false;
};
