#include "diagram/SheetDiagram.h"

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include "Choice.h"
#include "CodePage.h"
#include "LineTracer.h"
#include "RequestSize.h"
#include "Shapes.h"
#include "SheetId.h"
#include "diagram/DiagramStyle.h"
#include "diagram/LabelPlacement.h"
#include "map/SheetFinder.h"

namespace diagram {

namespace {

using sheetpick::SheetEdges;
using sheetpick::SheetId;

constexpr double MinimumAspect = 0.05;  // keeps sheets near the pole drawable

// The sheets the choice takes at `scale`, in listing order, one by one and
// as issued: the plane's and the sphere's typed requests each in a choice of
// their own (Tolerance 0), the files' and drawn inputs in one with the
// default tolerance, then joined.
struct ChosenLists {
    std::vector<SheetId> Single;
    std::vector<sheetpick::IssuedSheet> Issued;
};
// How many sheets the requests and inputs will choose at each of the nine
// scales, before any of the work (RequestSize.h): the plane's and the
// sphere's typed requests and the files' and drawn inputs each as their
// choice takes them.
sheetpick::RequestSize SheetsToDraw(const std::vector<TracedRequest>& requests,
                                    const std::vector<map::MapInput>& inputs) {
    const sheetpick::ScaleSet all{(1u << sheetpick::SheetScaleCount) - 1};
    sheetpick::Shapes plane, sphere, files;
    for (const TracedRequest& r : requests)
        (r.Projection == sheetpick::SphereProjection ? sphere : plane)
            .Routes.push_back({{r.LatA, r.LonA}, {r.LatB, r.LonB}});
    for (const map::MapInput& input : inputs) {
        files.Points.insert(files.Points.end(), input.Points.begin(), input.Points.end());
        files.Routes.insert(files.Routes.end(), input.Routes.begin(), input.Routes.end());
        files.Areas.insert(files.Areas.end(), input.Areas.begin(), input.Areas.end());
    }
    sheetpick::RequestSize size = sheetpick::SizeOf(plane, {.Scales = all, .Tolerance = 0});
    size.Add(sheetpick::SizeOf(sphere, {.Scales = all, .Sphere = true, .Tolerance = 0}));
    size.Add(sheetpick::SizeOf(files, {.Scales = all}));
    return size;
}

ChosenLists ChosenSheets(int scale, const std::vector<TracedRequest>& requests,
                         const std::vector<map::MapInput>& inputs) {
    const sheetpick::ScaleSet scales{static_cast<uint16_t>(1u << scale)};
    sheetpick::Choice plane({.Scales = scales, .Sphere = false, .Tolerance = 0});
    sheetpick::Choice sphere({.Scales = scales, .Sphere = true, .Tolerance = 0});
    sheetpick::Choice files({.Scales = scales});
    for (const TracedRequest& r : requests)
        (r.Projection == sheetpick::SphereProjection ? sphere : plane)
            .AddSegment({r.LatA, r.LonA}, {r.LatB, r.LonB});
    for (const map::MapInput& input : inputs)
        map::AddTo(files, input);
    plane.Add(sphere);
    plane.Add(files);
    const auto sheets = plane.Sheets(scale);
    return {{sheets.begin(), sheets.end()}, plane.Issued(scale)};
}

constexpr double PatchAlpha = 200;  // of the patch under a sheet's name, of 255

}  // namespace

namespace {

// The device points of the scene points in `visible` (scene), one a cell of
// a point radius: what can be told apart on the device.
std::vector<QPointF> SpreadMarks(const std::vector<QPointF>& points,
                                 const QTransform& sceneToDevice, const QRectF& visible) {
    std::vector<QPointF> out;
    std::unordered_set<uint64_t> taken;
    for (const QPointF& p : points) {
        if (!visible.contains(p))
            continue;
        const QPointF at = sceneToDevice.map(p);
        const auto cell = [](double v) {
            return uint64_t(uint32_t(int32_t(std::floor(v / PointRadius))));
        };
        if (taken.insert(cell(at.x()) << 32 | cell(at.y())).second)
            out.push_back(at);
    }
    return out;
}

// A file's route or area drawn at the view's resolution: each ring kept at
// several coarseness levels (a vertex dropped where it lies within the
// level's step of the last one kept), and painted at the coarsest whose step
// is under half a pixel, so that a GPS log of a million points costs what a
// few thousand do.
class LevelledShape : public QGraphicsItem {
public:
    LevelledShape(std::vector<QPolygonF> rings, bool closed, QPen pen, QBrush brush)
        : closed_(closed), pen_(std::move(pen)), brush_(std::move(brush)) {
        setFlag(ItemUsesExtendedStyleOption);
        for (double step = 0; levels_.empty() || levels_.back().Points > 64;
             step = step ? step * 4 : 1) {
            Level level{step, {}, 0};
            for (const QPolygonF& ring : rings) {
                level.Rings.push_back(Thinned(ring, step));
                level.Points += level.Rings.back().size();
            }
            levels_.push_back(std::move(level));
            if (step > sheetpick::FullTurn)
                break;
        }
        for (const QPolygonF& ring : rings)
            bounds_ |= ring.boundingRect();
    }
    QRectF boundingRect() const override {
        // The pen is cosmetic: a pixel or two past the vertices.
        return bounds_.isNull() ? bounds_ : bounds_.marginsAdded(QMarginsF(1, 1, 1, 1));
    }
    // The rings at the coarsest level finer than `step` arc-seconds.
    const std::vector<QPolygonF>& RingsFinerThan(double step) const {
        const Level* chosen = &levels_.front();
        for (const Level& level : levels_)
            if (level.Step <= step)
                chosen = &level;
        return chosen->Rings;
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QTransform& t = painter->worldTransform();
        const double pixelsPerSecond =
            std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
        const auto& rings = RingsFinerThan(0.5 / std::max(pixelsPerSecond, 1e-12));
        painter->setPen(pen_);
        if (closed_) {
            QPainterPath path;
            for (const QPolygonF& ring : rings) {
                path.addPolygon(ring);
                path.closeSubpath();
            }
            painter->setBrush(brush_);
            painter->drawPath(path);
        } else {
            for (const QPolygonF& ring : rings)
                painter->drawPolyline(ring);
        }
    }

private:
    struct Level {
        double Step;
        std::vector<QPolygonF> Rings;
        size_t Points;
    };
    static QPolygonF Thinned(const QPolygonF& ring, double step) {
        if (step == 0 || ring.size() < 3)
            return ring;
        QPolygonF out;
        out << ring.front();
        for (qsizetype i = 1; i + 1 < ring.size(); ++i)
            if (std::abs(ring[i].x() - out.back().x()) >= step ||
                std::abs(ring[i].y() - out.back().y()) >= step)
                out << ring[i];
        out << ring.back();
        return out;
    }

    bool closed_;
    QPen pen_;
    QBrush brush_;
    std::vector<Level> levels_;
    QRectF bounds_;
};

// The files' points, as marks of a fixed size in pixels; of the marks that
// would fall on the same few pixels only the first is painted, so that a
// file of a million waypoints costs what the view can show.
class PointMarks : public QGraphicsItem {
public:
    explicit PointMarks(const std::vector<QPointF>& points) : points_(points) {
        setFlag(ItemUsesExtendedStyleOption);
        setData(KindKey, int(ItemKind::InputPoint));
        for (const QPointF& p : points_)
            bounds_ |= QRectF(p - QPointF(1, 1), p + QPointF(1, 1));
    }
    QRectF boundingRect() const override {
        return bounds_.marginsAdded(QMarginsF(1, 1, 1, 1) * (PointRadius + 1) /
                                    MinimumPixelsPerSecond);
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        const QTransform sceneToDevice = painter->worldTransform();
        const QRectF exposed = option->exposedRect;
        painter->save();
        painter->resetTransform();
        painter->setPen(InputPen());
        painter->setBrush(PointBrush());
        for (const QPointF& at : SpreadMarks(points_, sceneToDevice, exposed))
            painter->drawEllipse(at, PointRadius, PointRadius);
        painter->restore();
    }

private:
    // Marks a point radius apart at least lose nothing to the eye.
    static constexpr double MinimumPixelsPerSecond = 1e-6;
    const std::vector<QPointF>& points_;
    QRectF bounds_;
};

}  // namespace

// One item for many things of the diagram, each painted only where the
// view exposes it.
class SheetDiagram::Layer : public QGraphicsItem {
public:
    Layer(const SheetDiagram& diagram, ItemKind kind, const QRectF& bounds)
        : diagram_(diagram), bounds_(bounds) {
        setFlag(ItemUsesExtendedStyleOption);
        setData(KindKey, int(kind));
    }
    QRectF boundingRect() const override { return bounds_; }

protected:
    const SheetDiagram& diagram_;

private:
    QRectF bounds_;
};

// The sheets, neighbours first, the chosen ones over them and the selected
// one on top.
class SheetDiagram::SheetsLayer : public Layer {
public:
    SheetsLayer(const SheetDiagram& diagram, const QRectF& bounds)
        : Layer(diagram, ItemKind::ChosenSheet, bounds) {}
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        const QRectF exposed = option->exposedRect;
        const auto& sheets = diagram_.sheets_;
        // The exposed ones of [first, last), in one call.
        std::vector<QRectF> shown;
        const auto draw = [&](size_t first, size_t last) {
            shown.clear();
            for (size_t i = first; i < last; ++i)
                if (sheets[i].Rect.intersects(exposed))
                    shown.push_back(sheets[i].Rect);
            painter->drawRects(shown.data(), int(shown.size()));
        };
        painter->setPen(NeighbourPen());
        painter->setBrush(Qt::NoBrush);
        draw(0, diagram_.firstChosen_);
        painter->setPen(ChosenPen());
        painter->setBrush(diagram_.translucent_ ? ChosenOverTilesBrush() : ChosenBrush());
        draw(diagram_.firstChosen_, sheets.size());
        if (diagram_.highlighted_ >= 0) {
            painter->setPen(HighlightPen());
            painter->setBrush(HighlightBrush());
            painter->drawRect(diagram_.ChosenRect(diagram_.highlighted_));
        }
    }
};

// The names where FitLabels placed them, at their size in pixels, each on a
// patch of its sheet's colour so that a path under it leaves it readable.
class SheetDiagram::LabelsLayer : public Layer {
public:
    LabelsLayer(const SheetDiagram& diagram, const QRectF& bounds)
        : Layer(diagram, ItemKind::Label, bounds) {}
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        const QRectF exposed = option->exposedRect;
        const QTransform sceneToDevice = painter->worldTransform();
        QColor chosenPatch = ChosenBrush().color(), neighbourPatch = Qt::white;
        chosenPatch.setAlpha(PatchAlpha);
        neighbourPatch.setAlpha(PatchAlpha);
        painter->save();
        painter->resetTransform();
        painter->setFont(LabelFont());
        const auto& sheets = diagram_.sheets_;
        for (size_t i = 0; i < sheets.size(); ++i) {
            const auto& at = diagram_.labelAt_[i];
            if (!at || !sheets[i].Rect.intersects(exposed))
                continue;
            const bool chosen = sheets[i].Chosen;
            const QSizeF size = diagram_.LabelSize(i);
            const QRectF box(sceneToDevice.map(*at) - QPointF(size.width(), size.height()) / 2,
                             size);
            painter->fillRect(box, chosen ? chosenPatch : neighbourPatch);
            painter->setPen(chosen ? ChosenLabelColour() : NeighbourLabelColour());
            painter->drawText(box, Qt::AlignCenter, sheets[i].Name);
        }
        painter->restore();
    }
};

QPointF ScenePoint(double lon, double lat, double centre) {
    return {Unwrapped(lon, centre), -lat};
}

SheetDiagram::SheetDiagram() {
    scene_.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    // A fixed scene, the whole earth twice over each way, so that adding
    // items never grows it: each growth would index every item anew.
    scene_.setSceneRect(-2 * sheetpick::FullTurn, -sheetpick::QuarterTurn, 4 * sheetpick::FullTurn,
                        2 * sheetpick::QuarterTurn);
}

void SheetDiagram::Build(int scale, const std::vector<TracedRequest>& requests,
                         const std::vector<map::MapInput>& inputs, DisplayOptions options) {
    // Past the limit the sheets are not drawn (the inputs are): the choice
    // and the drawing would keep the window from answering for long.
    size_ = SheetsToDraw(requests, inputs);
    const ChosenLists both =
        size_.PerScale[scale] > SheetLimit ? ChosenLists{} : ChosenSheets(scale, requests, inputs);
    const std::vector<SheetId>& chosen = both.Single;
    scene_.clear();
    sheetsLayer_ = nullptr;  // gone with the scene's items
    labelsLayer_ = nullptr;
    sheets_.clear();
    labelAt_.clear();
    labelSizes_.clear();
    paths_.clear();
    routes_.clear();
    filePoints_.clear();
    marks_.clear();
    extent_ = {};
    chosen_ = neighbours_ = 0;
    chosenNames_.clear();
    highlighted_ = -1;
    chosenSheets_ = both.Issued;
    if (!options.Issued) {
        chosenSheets_.clear();
        for (const SheetId& sheet : chosen)
            chosenSheets_.push_back({sheet, 1});
    }

    // The middle longitude comes from the user's points.
    std::vector<double> longitudes;
    for (const auto& r : requests) {
        longitudes.push_back(r.LonA);
        longitudes.push_back(r.LonB);
    }
    for (const auto& input : inputs) {
        for (const auto& p : input.Points)
            longitudes.push_back(p.Lon);
        for (const auto& route : input.Routes)
            for (const auto& p : route)
                longitudes.push_back(p.Lon);
        for (const auto& area : input.Areas)
            for (const auto& p : area.Outer)
                longitudes.push_back(p.Lon);
    }
    centre_ = MeanLongitude(longitudes);
    southern_ = !chosen.empty() && std::all_of(chosen.begin(), chosen.end(),
                                               [](const SheetId& s) { return s.Southern(); });

    // The ring of neighbours, of the sheets as drawn: as issued, every single
    // sheet of a joined one is taken, and the neighbours are joined too.
    std::set<SheetId> taken;
    for (const sheetpick::IssuedSheet& sheet : chosenSheets_)
        for (int i = 0; i < sheet.Count; ++i)
            taken.insert(sheet.Sheet(i));
    std::set<SheetId> ring;
    for (const SheetId& sheet : taken)
        for (const SheetId& next : sheet.Neighbours())
            if (!taken.count(next))
                ring.insert(options.Issued ? sheetpick::IssuedSheetOf(next).First : next);

    sheets_.reserve(ring.size() + chosenSheets_.size());
    for (const SheetId& sheet : ring) {
        const sheetpick::IssuedSheet drawn =
            options.Issued ? sheetpick::IssuedSheetOf(sheet) : sheetpick::IssuedSheet{sheet, 1};
        sheets_.push_back(
            {SceneRect(drawn.Bounds()), map::WrittenName(drawn, options.SouthMark), false});
    }
    firstChosen_ = sheets_.size();
    for (const sheetpick::IssuedSheet& sheet : chosenSheets_) {
        chosenNames_.push_back(map::WrittenName(sheet, options.SouthMark));
        sheets_.push_back({SceneRect(sheet.Bounds()), chosenNames_.back(), true});
    }
    neighbours_ = int(ring.size());
    chosen_ = int(chosenSheets_.size());
    labelAt_.resize(sheets_.size());
    labelSizes_.resize(sheets_.size());
    QRectF sheetsExtent;
    for (const DrawnSheet& sheet : sheets_)
        sheetsExtent |= sheet.Rect;
    extent_ = sheetsExtent;
    if (!sheets_.empty()) {
        sheetsLayer_ = new SheetsLayer(*this, sheetsExtent);
        sheetsLayer_->setZValue(1);
        scene_.addItem(sheetsLayer_);
        // Above the traced paths and the points.
        labelsLayer_ = new LabelsLayer(*this, sheetsExtent);
        labelsLayer_->setZValue(5);
        scene_.addItem(labelsLayer_);
    }
    for (const auto& request : requests)
        AddRequest(request);
    for (const auto& input : inputs)
        AddInput(input);
    if (!filePoints_.empty()) {
        auto* marks = new PointMarks(filePoints_);
        marks->setZValue(4);
        scene_.addItem(marks);
    }

    const double middle = -(extent_.top() + extent_.bottom()) / 2;
    aspect_ = extent_.isNull() ? 1.0 : std::max(MinimumAspect, std::cos(middle / SecondsPerRadian));
}

void SheetDiagram::AddRequest(const TracedRequest& request) {
    const std::vector<QPointF> traced = TracedPath(request);
    // The whole path moves by one whole turn, so that it stays in one piece.
    const QPointF first = ScenePoint(traced.front().x(), traced.front().y(), centre_);
    const double shift = first.x() - traced.front().x();
    const auto scenePoint = [&](const QPointF& p) { return QPointF(p.x() + shift, -p.y()); };
    if (traced.size() > 1) {
        QPolygonF line;
        for (const QPointF& p : traced)
            line << scenePoint(p);
        QPainterPath path;
        path.addPolygon(line);
        paths_.push_back(line);
        const bool sphere = request.Projection == sheetpick::SphereProjection;
        auto* item = scene_.addPath(path, sphere ? SpherePen() : PlanePen());
        item->setZValue(3);
        item->setData(KindKey, int(sphere ? ItemKind::SpherePath : ItemKind::PlanePath));
        extent_ = extent_.united(path.boundingRect());
    }
    for (const QPointF& end : {traced.front(), traced.back()}) {
        const QPointF at = scenePoint(end);
        auto* mark = scene_.addEllipse(-PointRadius, -PointRadius, 2 * PointRadius, 2 * PointRadius,
                                       PointPen(), PointBrush());
        mark->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        mark->setPos(at);
        marks_.push_back(at);
        mark->setZValue(4);
        mark->setData(KindKey, int(ItemKind::PointMark));
        // A second of arc each way: a rectangle of no size would not count.
        extent_ = extent_.united(QRectF(at - QPointF(1, 1), at + QPointF(1, 1)));
    }
}

QRectF SheetDiagram::SceneRect(const SheetEdges& e) const {
    const double west = Unwrapped(e.West, centre_ - (e.East - e.West) / 2);
    return QRectF(QPointF(west, -e.North), QPointF(west + (e.East - e.West), -e.South));
}

int SheetDiagram::ChosenAt(const QPointF& at) const {
    for (size_t i = firstChosen_; i < sheets_.size(); ++i)
        if (sheets_[i].Rect.contains(at))
            return int(i - firstChosen_);
    return -1;
}

QRectF SheetDiagram::ChosenRect(int index) const {
    return index >= 0 && index < chosen_ ? sheets_[firstChosen_ + index].Rect : QRectF();
}

void SheetDiagram::Highlight(int index) {
    highlighted_ = index >= 0 && index < chosen_ ? index : -1;
    if (sheetsLayer_)
        sheetsLayer_->update();
}

void SheetDiagram::SetTranslucent(bool translucent) {
    translucent_ = translucent;
    if (sheetsLayer_)
        sheetsLayer_->update();
}

void SheetDiagram::ShowFound(const sheetpick::IssuedSheet& sheet, const QString& name) {
    const QRectF rect = SceneRect(sheet.Bounds());
    auto* item = scene_.addRect(rect, HighlightPen(), Qt::NoBrush);
    item->setZValue(6);
    item->setData(KindKey, int(ItemKind::FoundSheet));
    item->setData(NameKey, name);
}

void SheetDiagram::AddInput(const map::MapInput& input) {
    // Each ring and route kept in one piece: every vertex within half a turn
    // of the one before it, the first near the middle.
    const auto scenePolygon = [&](const std::vector<sheetpick::LatLon>& points) {
        QPolygonF out;
        double previous = centre_;
        for (const auto& p : points) {
            previous = Unwrapped(p.Lon, previous);
            out << QPointF(previous, -p.Lat);
        }
        return out;
    };
    for (const auto& route : input.Routes) {
        auto* item = new LevelledShape({scenePolygon(route)}, false, InputPen(), Qt::NoBrush);
        routes_.push_back(item);
        item->setZValue(3);
        item->setData(KindKey, int(ItemKind::InputPath));
        scene_.addItem(item);
        extent_ = extent_.united(item->boundingRect());
    }
    for (const auto& area : input.Areas) {
        std::vector<QPolygonF> rings{scenePolygon(area.Outer)};
        for (const auto& hole : area.Holes)
            rings.push_back(scenePolygon(hole));
        auto* item = new LevelledShape(std::move(rings), true, InputPen(), InputAreaBrush());
        item->setZValue(3);
        item->setData(KindKey, int(ItemKind::InputArea));
        scene_.addItem(item);
        extent_ = extent_.united(item->boundingRect());
    }
    for (const auto& p : input.Points) {
        const QPointF at(Unwrapped(p.Lon, centre_), -p.Lat);
        filePoints_.push_back(at);
        extent_ = extent_.united(QRectF(at - QPointF(1, 1), at + QPointF(1, 1)));
    }
}

QSizeF SheetDiagram::LabelSize(size_t sheet) const {
    if (labelSizes_[sheet].isEmpty()) {
        static const QFontMetricsF metrics(LabelFont());
        labelSizes_[sheet] =
            QSizeF(metrics.horizontalAdvance(sheets_[sheet].Name) + 2, metrics.height());
    }
    return labelSizes_[sheet];
}

double SheetDiagram::LabelGrowth(double sx, double sy) const {
    double grow = 1;
    for (size_t i = firstChosen_; i < sheets_.size(); ++i) {
        const QRectF& r = sheets_[i].Rect;
        const QSizeF text = LabelSize(i);
        grow = std::max({grow, (text.width() + 2 * LabelMargin) / (r.width() * sx),
                         (text.height() + LabelMargin) / (r.height() * sy)});
    }
    return grow;
}

bool SheetDiagram::AllChosenLabelled() const {
    return std::all_of(labelAt_.begin() + firstChosen_, labelAt_.end(),
                       [](const std::optional<QPointF>& at) { return at.has_value(); });
}

std::vector<QRectF> SheetDiagram::LabelBoxes(const QTransform& sceneToDevice) const {
    std::vector<QRectF> boxes;
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (labelAt_[i]) {
            const QSizeF size = LabelSize(i);
            boxes.emplace_back(
                sceneToDevice.map(*labelAt_[i]) - QPointF(size.width(), size.height()) / 2, size);
        }
    return boxes;
}

void SheetDiagram::FitLabels(const QTransform& sceneToDevice, const std::vector<QRectF>& keepOut,
                             const QRectF& visible) {
    Obstacles obstacles;
    obstacles.KeepOut = keepOut;
    for (const QPolygonF& path : paths_)
        obstacles.Paths.push_back(sceneToDevice.map(path));
    // Files' routes as drawn at this zoom.
    const double pixelsPerSecond =
        std::max(std::abs(sceneToDevice.m11()), std::abs(sceneToDevice.m22()));
    for (const QGraphicsItem* route : routes_)
        for (const QPolygonF& ring : static_cast<const LevelledShape*>(route)->RingsFinerThan(
                 0.5 / std::max(pixelsPerSecond, 1e-12)))
            obstacles.Paths.push_back(sceneToDevice.map(ring));
    const QPointF radius(PointRadius + 1, PointRadius + 1);
    for (const QPointF& mark : marks_) {
        const QPointF at = sceneToDevice.map(mark);
        obstacles.Marks.emplace_back(at - radius, at + radius);
    }
    const QTransform deviceToScene = sceneToDevice.inverted();
    const QRectF inSight = visible.isEmpty() ? QRectF() : deviceToScene.mapRect(visible);
    for (const QPointF& at :
         SpreadMarks(filePoints_, sceneToDevice, inSight.isEmpty() ? extent_ : inSight))
        obstacles.Marks.emplace_back(at - radius, at + radius);
    for (size_t i = 0; i < sheets_.size(); ++i) {
        labelAt_[i].reset();
        if (!inSight.isEmpty() && !sheets_[i].Rect.intersects(inSight))
            continue;
        const QRectF box = sceneToDevice.mapRect(sheets_[i].Rect);
        const QSizeF size = LabelSize(i);
        if (box.width() < size.width() || box.height() < size.height())
            continue;  // too small at this zoom: no need to look further
        if (const std::optional<QPointF> centre = LabelCentre(box, size, obstacles))
            labelAt_[i] = deviceToScene.map(*centre);
    }
    if (labelsLayer_)
        labelsLayer_->update();
}

}  // namespace diagram
