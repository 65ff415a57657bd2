#pragma once
// The view of the sheet diagram: the wheel zooms about the point under the
// cursor (the + and - keys about the middle), dragging pans, Fit() shows
// everything clear of the graticule's labels. The map's aspect (see
// SheetDiagram::Aspect) is part of the view's transform, and the graticule is
// drawn by the view itself, behind and over the scene.

#include <QGraphicsView>

class DiagramView : public QGraphicsView {
    Q_OBJECT

public:
    explicit DiagramView(QWidget* parent = nullptr);

    // Shows `extent` (scene coordinates) whole and centred, a degree of
    // longitude drawn `aspect` times as wide as a degree of latitude.
    void Fit(const QRectF& extent, double aspect);
    // Zooms by `factor` about the viewport point `anchor`.
    void ZoomAt(double factor, const QPoint& anchor);

signals:
    // The transform changed: labels may need showing or hiding.
    void ViewChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;  // + and - zoom about the middle
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;  // panning moves the labels' neighbours
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    QRectF extent_;
    double aspect_ = 1;
    bool fitted_ = false;  // showing the whole extent; kept so on resizing
};
