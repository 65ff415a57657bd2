// The sheet diagram on the real library: its scene against sheet edges worked
// out by hand, the traced path on the sphere against the great circle's own
// formula, its exports, copying from the lists, and the Russian words for a
// refused request.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>
#include <map>
#include <set>

#include "F_Diagram.h"
#include "F_Main.h"
#include "F_Print.h"
#include "FormDriver.h"
#include "OrvikDll.h"
#include "PointErrors.h"
#include "diagram/DiagramStyle.h"
#include "diagram/DiagramView.h"
#include "diagram/Graticule.h"
#include "diagram/SheetDiagram.h"
#include "platform/LastFolder.h"
#include "platform/TRadioGroup.h"

using namespace Qt::StringLiterals;
using diagram::ItemKind;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Arc-seconds of degrees, minutes and seconds.
constexpr double Dms(double d, double m = 0, double s = 0) {
    return (d * 60 + m) * 60 + s;
}

// A sheet's edges as worked out by hand: south, west, north, east.
struct Edges {
    double south, west, north, east;
};

struct Drawn {
    QRectF rect;  // scene: x = longitude, y = -latitude, arc-seconds
    bool chosen;
};

std::map<QString, Drawn> Sheets(diagram::SheetDiagram& d) {
    std::map<QString, Drawn> sheets;
    for (const auto& sheet : d.Sheets())
        sheets[sheet.Name] = {sheet.Rect, sheet.Chosen};
    return sheets;
}

std::vector<QPolygonF> Paths(diagram::SheetDiagram& d, ItemKind kind) {
    std::vector<QPolygonF> paths;
    for (QGraphicsItem* item : d.Scene()->items())
        if (ItemKind(item->data(diagram::KindKey).toInt()) == kind)
            paths.push_back(static_cast<QGraphicsPathItem*>(item)->path().toFillPolygon());
    return paths;
}

int Count(diagram::SheetDiagram& d, ItemKind kind) {
    int n = 0;
    for (QGraphicsItem* item : d.Scene()->items())
        n += ItemKind(item->data(diagram::KindKey).toInt()) == kind;
    return n;
}

// Same longitude up to whole turns.
bool SameLongitude(double a, double b) {
    const double turns = (a - b) / Dms(360);
    return std::fabs(turns - std::round(turns)) < 1e-9;
}

}  // namespace

class DiagramWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetsAndTheirRingAtAZoneEdge();
    void ringAcrossThe180thMeridian();
    void southernPointsDrawTheSouthernSheets();
    void segmentAcrossTheEquatorDrawsTheSouthernSheetsSouthOfIt();
    void segmentOnAMeridianEdgeShowsBothColumns();
    void spherePathBendsTowardThePole();
    void refreshesAfterTheCommandsWhileOpen();
    void labelsThatDoNotFitAreHiddenAndNeverOverlap();
    void namesStandClearOfThePathAndThePoints();
    void namesStandClearOfTheGraticuleLabels();
    void wheelZoomsAboutTheCursor();
    void svgExportHoldsEveryName();
    void pdfExportRenders();
    void fileDialogsSuggestACleanNameInTheLastFolder();
    void contextMenuCopiesAndOpensTheDiagram();
    void refusedRequestNamesThePointInRussian_data();
    void refusedRequestNamesThePointInRussian();

private:
    void Point(const char* tick, const char* latField, const QString& lat, const char* lonField,
               const QString& lon);
    void Request() { Click(Find<QWidget>(form_, "bb_Call")); }
    void Projection(int index) { Click(Find<TRadioGroup>(form_, "rg")->Button(index)); }
    F_Diagram* OpenDiagram();

    TForm1* form_ = nullptr;
    QTemporaryDir settings_;  // the last folder is kept here, not in the user's settings
};

void DiagramWindowTest::initTestCase() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}

void DiagramWindowTest::init() {
    form_ = new TForm1;
    Form1 = form_;
    FormPrint = new TFormPrint(form_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
}

void DiagramWindowTest::cleanup() {
    delete form_;
    Form1 = nullptr;
    FormPrint = nullptr;
    OrvikClear();
    OrvikSetProection(0);
}

void DiagramWindowTest::Point(const char* tick, const char* latField, const QString& lat,
                              const char* lonField, const QString& lon) {
    // Back to the main window, as a user would be, from the diagram.
    form_->activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == form_; }));
    auto* box = Find<QCheckBox>(form_, tick);
    if (!box->isChecked())
        Click(box);
    TypeInto(Find<TMaskEdit>(form_, latField), lat);
    TypeInto(Find<TMaskEdit>(form_, lonField), lon);
}

F_Diagram* DiagramWindowTest::OpenDiagram() {
    form_->DiagramAction()->trigger();
    F_Diagram* window = form_->DiagramWindow();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("the diagram did not open");
    return window;
}

// 55°46'N 41°59'59"E lies in N-37-12-Г-б-4, whose east edge is the edge of
// zones 37 and 38 (42°E). Its ring, worked out from the rules of the grid:
// the 1:100 000 sheet N-37-12 is 41°30'..42°, 55°40'..56°; its quarter Г is
// 41°45'..42°, 55°40'..55°50', and so on down; east of 42° lies N-38-1.
void DiagramWindowTest::sheetsAndTheirRingAtAZoneEdge() {
    Point("cb_A", "me_FA", u"0554600"_s, "me_LA", u"0415959"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    QCOMPARE(window->Scale(), 6);  // the finest that has sheets

    const std::map<QString, Edges> expected = {
        {u"N-37-12-Г-б-4"_s, {Dms(55, 45), Dms(41, 56, 15), Dms(55, 47, 30), Dms(42)}},
        {u"N-37-12-Г-б-1"_s, {Dms(55, 47, 30), Dms(41, 52, 30), Dms(55, 50), Dms(41, 56, 15)}},
        {u"N-37-12-Г-б-2"_s, {Dms(55, 47, 30), Dms(41, 56, 15), Dms(55, 50), Dms(42)}},
        {u"N-38-1-В-а-1"_s, {Dms(55, 47, 30), Dms(42), Dms(55, 50), Dms(42, 3, 45)}},
        {u"N-37-12-Г-б-3"_s, {Dms(55, 45), Dms(41, 52, 30), Dms(55, 47, 30), Dms(41, 56, 15)}},
        {u"N-38-1-В-а-3"_s, {Dms(55, 45), Dms(42), Dms(55, 47, 30), Dms(42, 3, 45)}},
        {u"N-37-12-Г-г-1"_s, {Dms(55, 42, 30), Dms(41, 52, 30), Dms(55, 45), Dms(41, 56, 15)}},
        {u"N-37-12-Г-г-2"_s, {Dms(55, 42, 30), Dms(41, 56, 15), Dms(55, 45), Dms(42)}},
        {u"N-38-1-В-в-1"_s, {Dms(55, 42, 30), Dms(42), Dms(55, 45), Dms(42, 3, 45)}},
    };
    const auto drawn = Sheets(window->Diagram());
    QCOMPARE(drawn.size(), expected.size());
    for (const auto& [name, e] : expected) {
        QVERIFY2(drawn.count(name), qPrintable(name));
        const Drawn& d = drawn.at(name);
        QCOMPARE(d.chosen, name == u"N-37-12-Г-б-4"_s);
        QVERIFY2(SameLongitude(d.rect.left(), e.west), qPrintable(name));
        QCOMPARE(d.rect.width(), e.east - e.west);
        QCOMPARE(-d.rect.bottom(), e.south);
        QCOMPARE(-d.rect.top(), e.north);
    }
    // The ring closes around the sheet: the east neighbour starts at its east edge.
    QCOMPARE(drawn.at(u"N-38-1-В-а-3"_s).rect.left(), drawn.at(u"N-37-12-Г-б-4"_s).rect.right());
    QCOMPARE(window->Diagram().ChosenCount(), 1);
    QCOMPARE(window->Diagram().NeighbourCount(), 8);
    // The map's aspect: a degree of longitude at the middle latitude.
    QVERIFY(std::fabs(window->Diagram().Aspect() - std::cos(Dms(55, 46, 15) / Dms(180) * Pi)) <
            1e-3);
}

// A segment from 179°58'E to 180°02'E (179°58'W) along 55°N chooses N-60 and N-1 at
// 1:1 000 000; they are drawn side by side, and the ring goes round both.
void DiagramWindowTest::ringAcrossThe180thMeridian() {
    Point("cb_A", "me_FA", u"0550000"_s, "me_LA", u"1795800"_s);
    Point("cb_B", "me_FB", u"0550000"_s, "me_LB", u"1800200"_s);  // 179°58'W
    Request();
    F_Diagram* window = OpenDiagram();
    window->SetScale(0);

    const auto drawn = Sheets(window->Diagram());
    QStringList names;
    for (const auto& [name, d] : drawn)
        if (!d.chosen)
            names << name;
    names.sort();
    QCOMPARE(names, (QStringList{u"M-1"_s, u"M-2"_s, u"M-59"_s, u"M-60"_s, u"N-2"_s, u"N-59"_s,
                                 u"O-1"_s, u"O-2"_s, u"O-59"_s, u"O-60"_s}));
    const QRectF n60 = drawn.at(u"N-60"_s).rect, n1 = drawn.at(u"N-1"_s).rect;
    QVERIFY(drawn.at(u"N-60"_s).chosen && drawn.at(u"N-1"_s).chosen);
    QVERIFY(SameLongitude(n60.left(), Dms(174)));
    QCOMPARE(n60.width(), Dms(6));
    QCOMPARE(n1.left(), n60.right());  // N-1 east of N-60, across 180°
    QCOMPARE(-n60.bottom(), Dms(52));
    QCOMPARE(-n60.top(), Dms(56));
    QCOMPARE(drawn.at(u"N-2"_s).rect.left(), n1.right());
    QCOMPARE(drawn.at(u"N-59"_s).rect.right(), n60.left());

    // The traced segment is 4' long, not most of the way round the earth.
    const auto plane = Paths(window->Diagram(), ItemKind::PlanePath);
    QCOMPARE(plane.size(), size_t(1));
    QCOMPARE(plane[0].boundingRect().width(), Dms(0, 4));
    QCOMPARE(plane[0].boundingRect().center().x(), n60.right());

    // So is the great circle between the same points (bowed north by 0.02").
    Projection(1);
    Request();
    const auto sphere = Paths(window->Diagram(), ItemKind::SpherePath);
    QCOMPARE(sphere.size(), size_t(1));
    const QRectF arc = sphere[0].boundingRect();
    QVERIFY(std::fabs(arc.width() - Dms(0, 4)) < 1e-6);
    QVERIFY(std::fabs(arc.center().x() - n60.right()) < 1e-6);
    QVERIFY(-arc.top() >= Dms(55) && -arc.top() < Dms(55, 0, 1));
}

// Southern sheets are their own: written with the southern mark, drawn where
// they lie.
void DiagramWindowTest::southernPointsDrawTheSouthernSheets() {
    Point("cb_A", "me_FA", u"-554600"_s, "me_LA", u"0415959"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    QVERIFY(window->Diagram().Southern());
    const auto drawn = Sheets(window->Diagram());
    const QRectF sheet = drawn.at(u"N-37-12-Г-б-4 (Ю.П.)"_s).rect;
    QCOMPARE(-sheet.top(), -Dms(55, 45));  // north edge at 55°45'S
    QCOMPARE(-sheet.bottom(), -Dms(55, 47, 30));
    // Toward the equator lies what the north sheet has to the south of it.
    QCOMPARE(-drawn.at(u"N-37-12-Г-г-2 (Ю.П.)"_s).rect.bottom(), -Dms(55, 45));
    for (const auto& [name, d] : drawn)
        QVERIFY2(name.endsWith(u" (Ю.П.)"_s), qPrintable(name));
}

// 0°41'07"N 37°12'13"E to 0°33'29"S 37°31'41"E in the plane. At 1:10 000
// (sheets of 2'30" by 3'45" from the equator and Greenwich) the chosen
// sheets are those the straight line passes through, found here by walking
// it in steps of a hundredth of a second; those south of the equator are
// drawn there and carry the southern mark. At 1:1 000 000 the line takes
// A-37 and the southern A-37, one above the other.
void DiagramWindowTest::segmentAcrossTheEquatorDrawsTheSouthernSheetsSouthOfIt() {
    const double lat1 = Dms(0, 41, 7), lon1 = Dms(37, 12, 13);
    const double lat2 = -Dms(0, 33, 29), lon2 = Dms(37, 31, 41);
    Point("cb_A", "me_FA", u"0004107"_s, "me_LA", u"0371213"_s);
    Point("cb_B", "me_FB", u"-003329"_s, "me_LB", u"0373141"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    QCOMPARE(window->Scale(), 6);

    std::set<std::pair<double, double>> expected;  // south-west corners
    const double high = Dms(0, 2, 30), wide = Dms(0, 3, 45);
    const int steps = int(std::hypot(lat2 - lat1, lon2 - lon1) * 100);
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double lat = lat1 + t * (lat2 - lat1), lon = lon1 + t * (lon2 - lon1);
        expected.insert({std::floor(lat / high) * high, std::floor(lon / wide) * wide});
    }
    std::set<std::pair<double, double>> chosen;
    int southern = 0;
    for (const auto& [name, d] : Sheets(window->Diagram())) {
        if (!d.chosen)
            continue;
        QCOMPARE(d.rect.height(), high);
        QCOMPARE(d.rect.width(), wide);
        chosen.insert({-d.rect.bottom(), d.rect.left()});
        const bool south = d.rect.top() >= 0;
        QCOMPARE(name.endsWith(u" (Ю.П.)"_s), south);
        southern += south;
    }
    QCOMPARE(chosen, expected);
    QVERIFY(southern > 5 && southern < int(chosen.size()) - 5);
    QVERIFY(!window->Diagram().Southern());
    const auto plane = Paths(window->Diagram(), ItemKind::PlanePath);
    QCOMPARE(plane.size(), size_t(1));
    QCOMPARE(plane[0].boundingRect(), QRectF(QPointF(lon1, -lat1), QPointF(lon2, -lat2)));

    window->SetScale(0);
    const auto drawn = Sheets(window->Diagram());
    QCOMPARE(drawn.at(u"A-37"_s).rect, QRectF(Dms(36), -Dms(4), Dms(6), Dms(4)));
    QCOMPARE(drawn.at(u"A-37 (Ю.П.)"_s).rect, QRectF(Dms(36), 0, Dms(6), Dms(4)));
    QVERIFY(drawn.at(u"A-37"_s).chosen && drawn.at(u"A-37 (Ю.П.)"_s).chosen);
    QStringList ring;
    for (const auto& [name, d] : drawn)
        if (!d.chosen)
            ring << name;
    ring.sort();
    QCOMPARE(ring, (QStringList{u"A-36"_s, u"A-36 (Ю.П.)"_s, u"A-38"_s, u"A-38 (Ю.П.)"_s, u"B-36"_s,
                                u"B-36 (Ю.П.)"_s, u"B-37"_s, u"B-37 (Ю.П.)"_s, u"B-38"_s,
                                u"B-38 (Ю.П.)"_s}));
}

// A segment along the meridian 42°E, the edge of zones 37 and 38, from
// 54°10'N to 55°50'N meets the sheets on both sides of it: at 1:100 000
// (20' by 30') the columns 41°30'..42° and 42°..42°30' of every row from
// 54°00' to 56°00', and at 1:1 000 000 N-37 and N-38.
void DiagramWindowTest::segmentOnAMeridianEdgeShowsBothColumns() {
    Point("cb_A", "me_FA", u"0541000"_s, "me_LA", u"0420000"_s);
    Point("cb_B", "me_FB", u"0555000"_s, "me_LB", u"0420000"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    window->SetScale(3);
    std::set<std::pair<double, double>> expected, chosen;
    for (double south = Dms(54); south < Dms(56); south += Dms(0, 20))
        for (double west : {Dms(41, 30), Dms(42)})
            expected.insert({south, west});
    for (const auto& [name, d] : Sheets(window->Diagram()))
        if (d.chosen) {
            QCOMPARE(d.rect.size(), QSizeF(Dms(0, 30), Dms(0, 20)));
            chosen.insert({-d.rect.bottom(), d.rect.left()});
        }
    QCOMPARE(chosen, expected);

    window->SetScale(0);
    QStringList millions;
    for (const auto& [name, d] : Sheets(window->Diagram()))
        if (d.chosen)
            millions << name;
    QCOMPARE(millions, (QStringList{u"N-37"_s, u"N-38"_s}));
}

// 60°N 10°E to 60°N 50°E: on the sphere the great circle rises to the
// latitude whose tangent is tan 60° / cos 20° half way; in the plane the line
// keeps to 60°.
void DiagramWindowTest::spherePathBendsTowardThePole() {
    Point("cb_A", "me_FA", u"0600000"_s, "me_LA", u"0100000"_s);
    Point("cb_B", "me_FB", u"0600000"_s, "me_LB", u"0500000"_s);
    Request();
    Projection(1);
    Request();
    F_Diagram* window = OpenDiagram();
    const auto sphere = Paths(window->Diagram(), ItemKind::SpherePath);
    const auto plane = Paths(window->Diagram(), ItemKind::PlanePath);
    QCOMPARE(sphere.size(), size_t(1));
    QCOMPARE(plane.size(), size_t(1));
    for (const QPointF& p : plane[0])
        QCOMPARE(-p.y(), Dms(60));

    const QPolygonF& arc = sphere[0];
    QVERIFY(arc.size() > 100);  // dense enough to look smooth
    const double toRadians = Pi / Dms(180);
    const double vertex = std::atan(std::tan(60 * Pi / 180) / std::cos(20 * Pi / 180)) / toRadians;
    double middle = 0;
    for (int i = 1; i < arc.size(); ++i) {
        QVERIFY(-arc[i].y() >= Dms(60) - 1e-6);  // never south of the ends
        if (arc[i - 1].x() <= Dms(30) && arc[i].x() >= Dms(30)) {
            const double t = (Dms(30) - arc[i - 1].x()) / (arc[i].x() - arc[i - 1].x());
            middle = -(arc[i - 1].y() + t * (arc[i].y() - arc[i - 1].y()));
        }
    }
    QVERIFY2(std::fabs(middle - vertex) < 1.0, qPrintable(QString::number(middle - vertex)));
    QVERIFY(middle > Dms(61, 20));
}

void DiagramWindowTest::refreshesAfterTheCommandsWhileOpen() {
    F_Diagram* window = OpenDiagram();
    QCOMPARE(window->Diagram().ChosenCount(), 0);
    Point("cb_A", "me_FA", u"0554520"_s, "me_LA", u"0373703"_s);
    Request();
    QCOMPARE(window->Diagram().ChosenCount(), 1);
    QCOMPARE(Count(window->Diagram(), ItemKind::PointMark), 2);  // both ends of the segment
    Point("cb_B", "me_FB", u"0541134"_s, "me_LB", u"0373704"_s);
    Request();
    QCOMPARE(window->Diagram().ChosenCount(), 39);  // Moscow to Tula, 1:10 000
    Click(Find<QWidget>(form_, "bb_Sort"));
    QCOMPARE(window->Diagram().ChosenCount(), 39);
    Click(Find<QWidget>(form_, "bb_Clear"));
    QCOMPARE(window->Diagram().ChosenCount(), 0);
    QCOMPARE(window->Diagram().Scene()->items().size(), 0);

    // Closed, it is left alone; opened again, it reads the lists.
    Request();
    window->close();
    Click(Find<QCheckBox>(form_, "cb_B"));
    Point("cb_A", "me_FA", u"0595630"_s, "me_LA", u"0301900"_s);  // Saint Petersburg
    Request();
    QCOMPARE(window->Diagram().ChosenCount(), 39);
    OpenDiagram();
    QCOMPARE(window->Diagram().ChosenCount(), 40);
}

void DiagramWindowTest::labelsThatDoNotFitAreHiddenAndNeverOverlap() {
    Point("cb_A", "me_FA", u"0554520"_s, "me_LA", u"0373703"_s);
    Point("cb_B", "me_FB", u"0541134"_s, "me_LB", u"0373704"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    window->resize(600, 500);
    QTest::qWait(20);
    DiagramView* view = window->View();
    const auto visibleLabels = [&] {
        return window->Diagram().LabelBoxes(view->viewportTransform());
    };
    // 39 sheets of 2'30" in a column of 1°34': at fit their names do not fit.
    window->bb_FitClick();
    QVERIFY(visibleLabels().empty());
    for (int i = 0; i < 12; ++i)
        view->ZoomAt(1.5, view->viewport()->rect().center());
    const auto shown = visibleLabels();
    QVERIFY(!shown.empty());
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            QVERIFY(!shown[i].intersects(shown[j]));
}

namespace {

// The visible labels' boxes in the view's pixels.
std::vector<QRectF> VisibleLabels(F_Diagram* window) {
    return window->Diagram().LabelBoxes(window->View()->viewportTransform());
}

// Whether the straight piece from a to b passes within `reach` pixels of the
// box, by walking it a quarter pixel at a time.
bool PassesNear(const QPointF& a, const QPointF& b, const QRectF& box, double reach) {
    const QRectF grown = box.adjusted(-reach, -reach, reach, reach);
    const int steps = std::max(1, int(QLineF(a, b).length() * 4));
    for (int i = 0; i <= steps; ++i)
        if (grown.contains(a + (b - a) * (double(i) / steps)))
            return true;
    return false;
}

}  // namespace

// 54°N from 33°E to 45°E runs through the middle of N-36, N-37 and N-38, and
// 54°N 39°E is the middle of N-37: each name moves off the line and the
// points, as its sheet has room for.
void DiagramWindowTest::namesStandClearOfThePathAndThePoints() {
    Point("cb_A", "me_FA", u"0540000"_s, "me_LA", u"0330000"_s);
    Point("cb_B", "me_FB", u"0540000"_s, "me_LB", u"0450000"_s);
    Request();
    Click(Find<QCheckBox>(form_, "cb_B"));
    Point("cb_A", "me_FA", u"0540000"_s, "me_LA", u"0390000"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    window->resize(800, 600);
    window->SetScale(0);
    window->bb_FitClick();
    DiagramView* view = window->View();
    const auto labels = VisibleLabels(window);
    QCOMPARE(labels.size(), size_t(3 + 12));  // every sheet's name fits
    const auto line = Paths(window->Diagram(), ItemKind::PlanePath);
    QCOMPARE(line.size(), size_t(1));
    const QPolygonF drawn = view->viewportTransform().map(line[0]);
    std::vector<QPointF> points;
    for (QGraphicsItem* item : window->Diagram().Scene()->items())
        if (ItemKind(item->data(diagram::KindKey).toInt()) == ItemKind::PointMark)
            points.push_back(view->viewportTransform().map(item->pos()));
    QCOMPARE(points.size(), size_t(4));
    for (const QRectF& label : labels) {
        for (int i = 1; i < drawn.size(); ++i)
            QVERIFY(!PassesNear(drawn[i - 1], drawn[i], label, 1.0));  // half the pen's width
        for (const QPointF& point : points)
            QVERIFY(!PassesNear(point, point, label, diagram::PointRadius));
    }
}

// The drawing fits right of the latitudes' labels and above the longitudes';
// panned under them, a name moves off them within its sheet, or is hidden.
void DiagramWindowTest::namesStandClearOfTheGraticuleLabels() {
    Point("cb_A", "me_FA", u"0541000"_s, "me_LA", u"0310000"_s);
    Point("cb_B", "me_FB", u"0541000"_s, "me_LB", u"0530000"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    window->resize(800, 600);
    window->SetScale(0);
    window->bb_FitClick();
    DiagramView* view = window->View();
    const QRectF area(view->viewport()->rect());
    const QRectF extent = view->viewportTransform().mapRect(window->Diagram().Extent());
    const QMarginsF room = diagram::GraticuleMargins();
    QVERIFY(room.left() > 40 && room.bottom() > 10);
    QVERIFY2(extent.left() >= area.left() + room.left() - 0.5,
             qPrintable(QString::number(extent.left())));
    QVERIFY(extent.bottom() <= area.bottom() - room.bottom() + 0.5);
    int hidden = 0;
    for (int step = 0; step < 30; ++step) {
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 7);
        const auto boxes = diagram::GraticuleLabelBoxes(view->viewportTransform(), area);
        QVERIFY(!boxes.empty());
        const auto labels = VisibleLabels(window);
        hidden += int(Sheets(window->Diagram()).size() - labels.size());
        for (const QRectF& label : labels)
            for (const QRectF& box : boxes)
                QVERIFY2(!label.intersects(box), qPrintable(QString::number(step)));
    }
    QVERIFY(hidden < 30 * 3);  // most names move rather than hide
}

void DiagramWindowTest::wheelZoomsAboutTheCursor() {
    Point("cb_A", "me_FA", u"0554520"_s, "me_LA", u"0373703"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    DiagramView* view = window->View();
    const QPoint cursor(view->viewport()->width() / 4, view->viewport()->height() / 3);
    const QPointF before = view->mapToScene(cursor);
    const double scale = view->transform().m22();
    QWheelEvent wheel(cursor, view->viewport()->mapToGlobal(cursor), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(view->transform().m22() > scale * 1.2);
    const QPointF after = view->mapToScene(cursor);
    // Within a pixel of where it was.
    QVERIFY(std::fabs(after.x() - before.x()) * view->transform().m11() < 1.5);
    QVERIFY(std::fabs(after.y() - before.y()) * view->transform().m22() < 1.5);
    // The aspect stays: longitude shrunk by the cosine of the latitude.
    QVERIFY(std::fabs(view->transform().m11() / view->transform().m22() -
                      window->Diagram().Aspect()) < 1e-9);
    // The keys zoom too, and "Вписать" brings back the whole drawing.
    const double wheeled = view->transform().m22();
    QTest::keyClick(view, Qt::Key_Minus);
    QVERIFY(view->transform().m22() < wheeled);
    Click(Find<QWidget>(window, "bb_Fit"));
    QCOMPARE(view->transform().m22(), scale);
}

void DiagramWindowTest::svgExportHoldsEveryName() {
    Point("cb_A", "me_FA", u"0554520"_s, "me_LA", u"0373703"_s);
    Point("cb_B", "me_FB", u"0541134"_s, "me_LB", u"0373704"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    window->SetScale(4);  // 1:50 000
    QTemporaryDir dir;
    const QString file = dir.filePath(u"diagram.svg"_s);
    window->Export(file);
    QFile svg(file);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    // Qt writes a run of text per script: "N-37-4-" and "В" are two <text>
    // elements of one group. The group's texts together are what it says.
    QStringList said;
    QXmlStreamReader xml(&svg);
    QString group;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"g")
            group.clear();
        else if (xml.isStartElement() && xml.name() == u"text")
            group += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == u"g" && !group.isEmpty())
            said << group, group.clear();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    const auto drawn = Sheets(window->Diagram());
    QCOMPARE(window->Diagram().ChosenCount(), 10);  // 55°50' down to 54°10', 10' each
    for (const auto& [name, d] : drawn)
        QVERIFY2(said.contains(name), qPrintable(name));
    QVERIFY(said.contains(u"N-37-4-В"_s));
    QVERIFY(said.contains(window->Title()));
    QVERIFY(window->Title().startsWith(u"Схема листов 1 : 50 000, "_s));  // scale and date
    QVERIFY(said.contains(u"дуга большого круга"_s));                     // the legend
}

void DiagramWindowTest::pdfExportRenders() {
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is missing: scripts/install-deps.sh");
    Point("cb_A", "me_FA", u"0554520"_s, "me_LA", u"0373703"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    window->SetScale(3);
    QTemporaryDir dir;
    const auto pageOf = [&](const QString& file) {
        const QString stem = QFileInfo(file).completeBaseName();
        QProcess render;
        render.start(pdftoppm,
                     {u"-r"_s, u"30"_s, u"-png"_s, u"-singlefile"_s, file, dir.filePath(stem)});
        if (!render.waitForFinished(60000) || render.exitCode() != 0)
            return QImage();
        return QImage(dir.filePath(stem + u".png"_s));
    };
    // Printing draws the same page; a printer that writes PDF shows it.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"printed.pdf"_s));
    window->PrintOn(printer);
    const QImage printed = pageOf(dir.filePath(u"printed.pdf"_s));
    QVERIFY(!printed.isNull());

    const QString file = dir.filePath(u"diagram.pdf"_s);
    window->Export(file);
    QImage page = pageOf(file);
    QVERIFY(!page.isNull());
    // At least A4 (297 x 210 mm at 30 pixels to the inch: 350 x 248).
    QVERIFY(std::max(page.width(), page.height()) >= 349);
    QVERIFY(std::min(page.width(), page.height()) >= 247);
    // Something is drawn: the chosen sheet's fill colour, and dark lines and text.
    for (const QImage& image : {page, printed}) {
        int fill = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                fill += std::abs(c.red() - 255) < 12 && std::abs(c.green() - 236) < 12 &&
                        std::abs(c.blue() - 170) < 20;
                dark += c.lightness() < 100;
            }
        QVERIFY2(fill > 20, qPrintable(QString::number(fill)));
        QVERIFY(dark > 20);
    }
}

// The export and print-to-file dialogs open in the last folder a file was
// saved in, with a clean name: the scale's denominator and the whole date.
void DiagramWindowTest::fileDialogsSuggestACleanNameInTheLastFolder() {
    QTemporaryDir first, second;
    RememberFolderOf(first.filePath(u"earlier.txt"_s));
    Point("cb_A", "me_FA", u"0554520"_s, "me_LA", u"0373703"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    const QString name =
        u"Схема листов 1-10000 "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    QCOMPARE(window->SuggestedFileName(), name);

    const QString saved = second.filePath(u"схема.svg"_s);
    ModalAnswer exportDialog([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        QVERIFY(files);
        QCOMPARE(files->directory().absolutePath(), QDir(first.path()).absolutePath());
        QCOMPARE(QFileInfo(files->selectedFiles().value(0)).fileName(), name + u".png"_s);
        files->selectFile(saved);
        QMetaObject::invokeMethod(files, "accept");
    });
    Click(Find<QWidget>(window, "bb_Export"));
    QVERIFY(exportDialog.seen);
    QVERIFY(QFileInfo(saved).size() > 0);

    // Printed to a file: the name in the folder of that export.
    QString suggested;
    ModalAnswer printDialog([&](QWidget* modal) {
        if (auto* field = modal->findChild<QLineEdit*>(u"filename"_s))
            suggested = field->text();
        QMetaObject::invokeMethod(modal, "reject");
    });
    Click(Find<QWidget>(window, "bb_Print"));
    QVERIFY(printDialog.seen);
    QCOMPARE(suggested, QDir(second.path()).filePath(name + u".pdf"_s));
}

void DiagramWindowTest::contextMenuCopiesAndOpensTheDiagram() {
    Point("cb_A", "me_FA", u"0554520"_s, "me_LA", u"0373703"_s);
    Point("cb_B", "me_FB", u"0541134"_s, "me_LB", u"0373704"_s);
    Request();
    auto* list = Find<TListBox>(form_, "lb_100");
    const auto openMenu = [&](const QString& action) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                list->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(list->viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text() + u'|' + a->shortcut().toString(QKeySequence::PortableText);
        QCOMPARE(texts, (QStringList{u"Копировать|Ctrl+C"_s, u"Копировать список|"_s,
                                     u"Схема листов…|Ctrl+D"_s}));
        for (QAction* a : menu->actions())
            if (a->text() == action)
                a->trigger();
        menu->close();
    };
    // In the library's order: column by column from the west, each from the south.
    openMenu(u"Копировать список"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             u"N-37-64\nN-37-52\nN-37-40\nN-37-28\nN-37-16\nN-37-4\n"_s);

    list->setCurrentRow(4);
    openMenu(u"Копировать"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"N-37-16\n"_s);

    // Ctrl+C copies the selection, as UTF-8 text.
    auto* quarters = Find<TListBox>(form_, "lb_50");
    quarters->setFocus();
    quarters->setCurrentRow(quarters->Count() - 1);
    const QString selected = quarters->currentItem()->text();
    QVERIFY(selected.startsWith(u"N-37-4-"_s));
    QTest::keyClick(quarters, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->data(u"text/plain;charset=utf-8"_s), (selected + u'\n').toUtf8());
    QCOMPARE(data->text(), selected + u'\n');

    openMenu(u"Схема листов…"_s);
    QVERIFY(QTest::qWaitForWindowExposed(form_->DiagramWindow()));
    QCOMPARE(form_->DiagramWindow()->Diagram().ChosenCount(), 39);
}

void DiagramWindowTest::refusedRequestNamesThePointInRussian_data() {
    QTest::addColumn<bool>("a");
    QTest::addColumn<bool>("b");
    QTest::addColumn<QString>("latA");
    QTest::addColumn<QString>("latB");
    QTest::addColumn<QStringList>("lines");  // the Russian lines before the library's
    QTest::newRow("A beyond the north pole")
        << true << false << u"090000000001"_s << u"0000000"_s
        << QStringList{u"Широта точки А 090°00'00.00001\" вне пределов ±90°"_s};
    QTest::newRow("B beyond the south pole, A good")
        << true << true << u"0554520"_s << u"-95"_s
        << QStringList{u"Широта точки В -095°00'00.00000\" вне пределов ±90°"_s};
    QTest::newRow("only B, beyond the north pole")
        << false << true << u"0000000"_s << u"1203015"_s
        << QStringList{u"Широта точки В 120°30'15.00000\" вне пределов ±90°"_s};
    QTest::newRow("both") << true << true << u"0910000"_s << u"-91"_s
                          << QStringList{u"Широта точки А 091°00'00.00000\" вне пределов ±90°"_s,
                                         u"Широта точки В -091°00'00.00000\" вне пределов ±90°"_s};
}

void DiagramWindowTest::refusedRequestNamesThePointInRussian() {
    QFETCH(bool, a);
    QFETCH(bool, b);
    QFETCH(QString, latA);
    QFETCH(QString, latB);
    QFETCH(QStringList, lines);
    Point("cb_A", "me_FA", u"0554520"_s, "me_LA", u"0373703"_s);
    Request();
    F_Diagram* window = OpenDiagram();
    QCOMPARE(form_->Requests().size(), size_t(1));

    if (a)
        Point("cb_A", "me_FA", latA, "me_LA", u"0373703"_s);
    else
        Click(Find<QCheckBox>(form_, "cb_A"));
    if (b)
        Point("cb_B", "me_FB", latB, "me_LB", u"0373704"_s);
    ModalAnswer box;
    Request();
    QVERIFY(box.seen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QStringList shown = box.text.split(u'\n');
    QVERIFY2(shown.takeLast().startsWith(u"latitude "_s), qPrintable(box.text));
    QCOMPARE(shown, lines);
    // Nothing of the refused request is kept or drawn.
    QCOMPARE(form_->Requests().size(), size_t(1));
    for (const char* name : {"lb_1000", "lb_10"})
        QCOMPARE(Find<TListBox>(form_, name)->Count(), 0);
    QCOMPARE(window->Diagram().ChosenCount(), 0);
    QCOMPARE(window->Diagram().Scene()->items().size(), 0);  // as empty as the lists
    // The earlier choice comes back with the next request (neither point
    // ticked), its point drawn again.
    for (const char* tick : {"cb_A", "cb_B"})
        if (Find<QCheckBox>(form_, tick)->isChecked())
            Click(Find<QCheckBox>(form_, tick));
    Request();
    QCOMPARE(window->Diagram().ChosenCount(), 1);
    QCOMPARE(Count(window->Diagram(), ItemKind::PointMark), 2);

    // The value in the fields' layout; a longitude refused only past 100 turns.
    QCOMPARE(FieldText(-Dms(12, 30)), u"-012°30'00.00000\""_s);
    QCOMPARE(OutOfRange({{u"А"_s, Dms(90), Dms(36000)}}), QStringList{});
    QCOMPARE(OutOfRange({{u"А"_s, 0, Dms(36000) + 1}}),
             QStringList{u"Долгота точки А 36000°00'01.00000\" вне пределов ±36000°"_s});
}

QTEST_MAIN(DiagramWindowTest)
#include "DiagramWindowTest.moc"
