// The main window driven by clicks and keys on its real controls, against
// the real sheet index; every call into the library is recorded on its way.
#include <QCheckBox>
#include <QCollator>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "F_Main.h"
#include "F_Print.h"
#include "FormDriver.h"
#include "LibrarySpy.h"
#include "OrvikDll.h"
#include "platform/TBitBtn.h"
#include "platform/TRadioGroup.h"

using namespace Qt::StringLiterals;

namespace {

using Calls = std::vector<std::string>;

// Moscow, Tula and Saint Petersburg as typed into the fields, and their
// arc-seconds.
constexpr char MoscowLat[] = "0554520", MoscowLon[] = "0373703";
constexpr char TulaLat[] = "0541134", TulaLon[] = "0373704";
constexpr char PiterLat[] = "0595630", PiterLon[] = "0301900";
const std::string Moscow = "135423 200720";  // lon lat
const std::string Tula = "135424 195094";
const std::string Piter = "109140 215790";

class ChoiceList : public TStrings {
public:
    int Add(const std::string& S) override {
        Entries << QByteArray::fromStdString(S);
        return static_cast<int>(Entries.size()) - 1;
    }
    QList<QByteArray> Entries;
};

// The library's whole choice, scale by scale, asked for directly.
QList<QList<QByteArray>> LibraryChoice() {
    ChoiceList l[7];
    OrvikFillSpisokMap(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6]);
    LibraryCalls().pop_back();
    QList<QList<QByteArray>> choice;
    for (auto& list : l)
        choice << list.Entries;
    return choice;
}

const char* const ListNames[7] = {"lb_1000", "lb_500", "lb_200", "lb_100",
                                  "lb_50",   "lb_25",  "lb_10"};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowFrame();
    void layout_data();
    void layout();
    void tabOrder();
    void buttonPictures();

    void neitherPointTicked();
    void westLongitudeOfThreeDigits();
    void minutesOrSecondsOfSixtyAreRefused_data();
    void minutesOrSecondsOfSixtyAreRefused();
    void onlyA();
    void onlyB();
    void bothPoints();
    void segmentAcrossTheEquatorIsNoted_data();
    void segmentAcrossTheEquatorIsNoted();
    void requestsAccumulate();
    void fieldThatDoesNotConvertStopsBeforeTheLibrary();
    void libraryErrorLosesNothing();
    void clearEmptiesListsAndChoice();
    void sortTouchesOnlyTheFinestList();
    void projectionIsSentOnlyOnChange();
    void helpText();
    void enterPressesOnlyTheFocusedButtonAndEscDoesNothing();
    void exitAndTitleBarClose();

private:
    QList<QList<QByteArray>> Shown() const;
    QList<QStringList> ShownTexts() const;
    void Point(const char* tick, const char* latField, const char* lat, const char* lonField,
               const char* lon);
    void Request() { Click(Find<QWidget>(form_, "bb_Call")); }

    TForm1* form_ = nullptr;
};

void MainWindowTest::init() {
    form_ = new TForm1;
    Form1 = form_;
    FormPrint = new TFormPrint(form_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    LibraryCalls().clear();
}

void MainWindowTest::cleanup() {
    delete form_;
    Form1 = nullptr;
    FormPrint = nullptr;
    BeforeLibraryCall = nullptr;
    OrvikClear();
    OrvikSetProection(0);
    LibraryCalls().clear();
}

QList<QList<QByteArray>> MainWindowTest::Shown() const {
    QList<QList<QByteArray>> shown;
    for (const char* name : ListNames) {
        const auto* list = Find<TListBox>(form_, name);
        QList<QByteArray> entries;
        for (int i = 0; i < list->Count(); ++i)
            entries << list->Bytes(i);
        shown << entries;
    }
    return shown;
}

QList<QStringList> MainWindowTest::ShownTexts() const {
    QList<QStringList> shown;
    for (const char* name : ListNames)
        shown << Entries(Find<TListBox>(form_, name));
    return shown;
}

void MainWindowTest::Point(const char* tick, const char* latField, const char* lat,
                           const char* lonField, const char* lon) {
    auto* box = Find<QCheckBox>(form_, tick);
    if (!box->isChecked())
        Click(box);
    TypeInto(Find<TMaskEdit>(form_, latField), QString::fromLatin1(lat));
    TypeInto(Find<TMaskEdit>(form_, lonField), QString::fromLatin1(lon));
}

void MainWindowTest::windowFrame() {
    QCOMPARE(form_->windowTitle(), u"Подборка номенклатур карт"_s);
    QCOMPARE(form_->size(), QSize(585, 424));  // the form and its status line
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    const auto flags = form_->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form_->font().family(), u"MS Sans Serif"_s);
    QCOMPARE(form_->font().pixelSize(), 13);
    // Centred on the desktop when first shown.
    const QRect desktop = form_->screen()->availableGeometry();
    const QPoint off = form_->frameGeometry().center() - desktop.center();
    QVERIFY2(off.manhattanLength() <= 2, qPrintable(u"%1 %2"_s.arg(off.x()).arg(off.y())));
}

void MainWindowTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");

    const auto row = [](const char* name, const char* kind, const QString& caption,
                        const char* container, int x, int y, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << caption
                            << QString::fromLatin1(container) << QRect(x, y, w, h);
    };
    row("GroupBox2", "QGroupBox", u" 1 : 1 000 000 "_s, "TForm1", 475, 181, 105, 88);
    row("lb_1000", "TListBox", {}, "GroupBox2", 2, 18, 101, 68);
    row("GroupBox4", "QGroupBox", u" 1 : 500 000 "_s, "TForm1", 365, 181, 105, 88);
    row("lb_500", "TListBox", {}, "GroupBox4", 2, 18, 101, 68);
    row("GroupBox5", "QGroupBox", u" 1 : 200 000 "_s, "TForm1", 475, 5, 105, 168);
    row("lb_200", "TListBox", {}, "GroupBox5", 2, 18, 101, 148);
    row("GroupBox6", "QGroupBox", u" 1 : 100 000 "_s, "TForm1", 365, 5, 105, 168);
    row("lb_100", "TListBox", {}, "GroupBox6", 2, 18, 101, 148);
    row("GroupBox7", "QGroupBox", u" 1 : 50 000 "_s, "TForm1", 250, 5, 110, 264);
    row("lb_50", "TListBox", {}, "GroupBox7", 2, 18, 106, 244);
    row("GroupBox8", "QGroupBox", u" 1 : 25 000 "_s, "TForm1", 130, 5, 115, 264);
    row("lb_25", "TListBox", {}, "GroupBox8", 2, 18, 111, 244);
    row("GroupBox9", "QGroupBox", u" 1 : 10 000 "_s, "TForm1", 5, 5, 120, 392);
    row("lb_10", "TListBox", {}, "GroupBox9", 2, 18, 116, 372);
    row("bb_Call", "TBitBtn", u"Под&бор"_s, "TForm1", 390, 310, 95, 25);
    row("bb_Print", "TBitBtn", u"&Печать"_s, "TForm1", 390, 370, 95, 25);
    row("bb_Close", "TBitBtn", u"&Выход"_s, "TForm1", 495, 370, 85, 25);
    row("bb_Clear", "TBitBtn", u"Очистить"_s, "TForm1", 390, 280, 95, 25);
    row("Panel1", "QFrame", {}, "TForm1", 135, 277, 120, 120);
    row("cb_A", "QCheckBox", u"Точка А"_s, "Panel1", 15, 5, 90, 17);
    row("GroupBox10", "QGroupBox", u" Широта "_s, "Panel1", 5, 25, 110, 25);
    row("me_FA", "TMaskEdit", {}, "Panel1", 5, 42, 110, 24);
    row("GroupBox3", "QGroupBox", u" Долгота "_s, "Panel1", 5, 72, 110, 25);
    row("me_LA", "TMaskEdit", {}, "Panel1", 5, 89, 110, 24);
    row("Panel2", "QFrame", {}, "TForm1", 262, 277, 120, 120);
    row("cb_B", "QCheckBox", u"Точка B"_s, "Panel2", 15, 5, 90, 17);
    row("GroupBox1", "QGroupBox", u" Широта "_s, "Panel2", 5, 25, 110, 25);
    row("me_FB", "TMaskEdit", {}, "Panel2", 5, 42, 110, 24);
    row("GroupBox11", "QGroupBox", u" Долгота "_s, "Panel2", 5, 72, 110, 25);
    row("me_LB", "TMaskEdit", {}, "Panel2", 5, 89, 110, 24);
    row("bb_Sort", "TBitBtn", u"&Сортир."_s, "TForm1", 390, 340, 95, 25);
    row("rg", "TRadioGroup", u" Проекция "_s, "TForm1", 495, 280, 85, 55);
    row("bb_Help", "TBitBtn", u"Помощь"_s, "TForm1", 495, 340, 85, 25);
    row("lb_Status", "QLabel", {}, "TForm1", 5, 402, 575, 19);
}

void MainWindowTest::layout() {
    QFETCH(QString, name);
    auto* control = Find<QWidget>(form_, qPrintable(name));
    QTEST(QString::fromLatin1(control->metaObject()->className()), "kind");
    QTEST(control->parentWidget()->objectName(), "container");
    QTEST(control->geometry(), "geometry");
    QTEST(CaptionOf(control), "caption");
    QVERIFY(control->isVisible());
}

void MainWindowTest::tabOrder() {
    // The caption frames take no focus; the projection is one stop, its
    // chosen item.
    const QStringList expected = {
        "lb_1000", "lb_500",   "lb_200",   "lb_100",   "lb_50", "lb_25",   "lb_10",
        "bb_Call", "bb_Print", "bb_Close", "bb_Clear", "cb_A",  "me_FA",   "me_LA",
        "cb_B",    "me_FB",    "me_LB",    "bb_Sort",  "rg_0",  "bb_Help", "lb_1000"};
    QApplication::setActiveWindow(form_);
    QVERIFY(QTest::qWaitForWindowActive(form_));
    Find<QWidget>(form_, "lb_1000")->setFocus(Qt::TabFocusReason);
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
    const auto* rg = Find<TRadioGroup>(form_, "rg");
    QCOMPARE(rg->Items(), (QStringList{u"Плоск."_s, u"Шар"_s}));
    QCOMPARE(rg->ItemIndex(), 0);
    for (const char* frame : {"GroupBox10", "GroupBox3", "GroupBox1", "GroupBox11"})
        QCOMPARE(Find<QWidget>(form_, frame)->focusPolicy(), Qt::NoFocus);
}

void MainWindowTest::buttonPictures() {
    for (const char* name : {"bb_Call", "bb_Print", "bb_Close", "bb_Clear", "bb_Sort", "bb_Help"}) {
        auto* button = Find<TBitBtn>(form_, name);
        QVERIFY2(!button->isDefault(), name);
        const QImage normal = button->CurrentGlyph().toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        QCOMPARE(qAlpha(normal.pixel(0, 15)), 0);  // lower-left colour is transparent
        button->setEnabled(false);
        const QImage greyed = button->CurrentGlyph().toImage();
        button->setEnabled(true);
        QCOMPARE(greyed.size(), QSize(16, 16));
        QVERIFY2(greyed != normal, name);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = greyed.pixel(x, y);
                QVERIFY2(qAlpha(p) == 0 || (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)), name);
            }
    }
    // Each subject has its own picture.
    QSet<QString> files;
    for (const char* name : {"bb_Call", "bb_Print", "bb_Close", "bb_Clear", "bb_Sort", "bb_Help"})
        files << Find<TBitBtn>(form_, name)->Glyph();
    QCOMPARE(files.size(), 6);
}

void MainWindowTest::neitherPointTicked() {
    // B's fields hold a point, but its box is not ticked: the status line says why
    // nothing was added.
    TypeInto(Find<TMaskEdit>(form_, "me_FB"), MoscowLat);
    Request();
    QCOMPARE(LibraryCalls(), Calls{"Fill"});
    for (const auto& list : Shown())
        QVERIFY(list.isEmpty());
    auto* status = Find<QLabel>(form_, "lb_Status");
    QCOMPARE(status->text(),
             u"Ни одна точка не отмечена: отметьте «Точка А» или «Точка B» и "
             u"задайте координаты"_s);
    // A request that adds something clears it.
    Point("cb_A", "me_FA", MoscowLat, "me_LA", MoscowLon);
    Request();
    QCOMPARE(status->text(), QString());
}

// West longitudes of 100 degrees and more are typed with a minus before three
// degree digits: 65°N 169°48'W lies in Q-2 (168..174 degrees west).
void MainWindowTest::westLongitudeOfThreeDigits() {
    Point("cb_A", "me_FA", "0650000", "me_LA", "-1694800");
    Request();
    QCOMPARE(LibraryCalls(), (Calls{"AddLine -611280 234000 -611280 234000", "Fill"}));
    QCOMPARE(Shown(), LibraryChoice());
    QCOMPARE(ShownTexts()[0], QStringList{u"Q-2"_s});
}

// "37 37 10" typed as one would write it leaves 71 minutes in the field: the
// request is refused before the library hears of it, naming the field.
void MainWindowTest::minutesOrSecondsOfSixtyAreRefused_data() {
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QString>("message");
    QTest::newRow("37 37 10 in the longitude")
        << u"0554520"_s << u"37 37 10"_s << u"Долгота точки А: минуты (71) должны быть меньше 60"_s;
    QTest::newRow("seconds 60 in the latitude")
        << u"0554560"_s << u"0373703"_s << u"Широта точки А: секунды (60) должны быть меньше 60"_s;
    QTest::newRow("both fields") << u"0556000"_s << u"0373799"_s
                                 << u"Широта точки А: минуты (60) должны быть меньше 60\n"
                                    u"Долгота точки А: секунды (99) должны быть меньше 60"_s;
}

void MainWindowTest::minutesOrSecondsOfSixtyAreRefused() {
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    Point("cb_A", "me_FA", qPrintable(lat), "me_LA", qPrintable(lon));
    ModalAnswer box;
    Request();
    QVERIFY(box.seen);
    QTEST(box.text, "message");
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(LibraryCalls(), Calls{});
    QVERIFY(form_->Requests().empty());
}

void MainWindowTest::onlyA() {
    Point("cb_A", "me_FA", MoscowLat, "me_LA", MoscowLon);
    TypeInto(Find<TMaskEdit>(form_, "me_FB"), u"999"_s);  // not read
    Request();
    QCOMPARE(LibraryCalls(), (Calls{"AddLine " + Moscow + " " + Moscow, "Fill"}));
    const auto shown = Shown();
    QCOMPARE(shown, LibraryChoice());
    for (const auto& list : shown)
        QCOMPARE(list.size(), 1);
    QCOMPARE(ShownTexts()[0], QStringList{u"N-37"_s});
    QCOMPARE(ShownTexts()[6], QStringList{u"N-37-4-В-а-4"_s});
}

void MainWindowTest::onlyB() {
    Point("cb_B", "me_FB", TulaLat, "me_LB", TulaLon);
    Request();
    QCOMPARE(LibraryCalls(), (Calls{"AddLine " + Tula + " " + Tula, "Fill"}));
    QCOMPARE(Shown(), LibraryChoice());
    for (const auto& list : Shown())
        QCOMPARE(list.size(), 1);
}

void MainWindowTest::bothPoints() {
    Point("cb_A", "me_FA", MoscowLat, "me_LA", MoscowLon);
    Point("cb_B", "me_FB", TulaLat, "me_LB", TulaLon);
    Request();
    QCOMPARE(LibraryCalls(), (Calls{"AddLine " + Moscow + " " + Tula, "Fill"}));
    const auto shown = Shown();
    QCOMPARE(shown, LibraryChoice());
    QVERIFY(shown[6].size() > 20);  // a segment of some 170 km
    QCOMPARE(ShownTexts()[0], QStringList{u"N-37"_s});
}

void MainWindowTest::segmentAcrossTheEquatorIsNoted_data() {
    QTest::addColumn<QString>("latA");
    QTest::addColumn<QString>("latB");
    QTest::addColumn<bool>("noted");
    QTest::newRow("north to south") << u"0010000"_s << u"-010000"_s << true;
    QTest::newRow("south to north") << u"-020000"_s << u"0003000"_s << true;
    QTest::newRow("both north") << u"0010000"_s << u"0020000"_s << false;
    QTest::newRow("both south") << u"-010000"_s << u"-020000"_s << false;
    QTest::newRow("from the equator") << u"0000000"_s << u"-010000"_s << false;
}

// The lists fold such a segment onto the north: the status line says so and
// where both hemispheres are drawn; the next request clears the word.
void MainWindowTest::segmentAcrossTheEquatorIsNoted() {
    QFETCH(QString, latA);
    QFETCH(QString, latB);
    QFETCH(bool, noted);
    Point("cb_A", "me_FA", qPrintable(latA), "me_LA", "0370000");
    Point("cb_B", "me_FB", qPrintable(latB), "me_LB", "0380000");
    Request();
    const QString status = Find<QLabel>(form_, "lb_Status")->text();
    QCOMPARE(status == EquatorNote, noted);
    if (noted) {
        QVERIFY(status.contains(u"экватор"_s) && status.contains(u"Ctrl+D"_s));
        Click(Find<QCheckBox>(form_, "cb_B"));  // a point alone
        Request();
        QVERIFY(Find<QLabel>(form_, "lb_Status")->text().isEmpty());
    }
}

void MainWindowTest::requestsAccumulate() {
    Point("cb_A", "me_FA", MoscowLat, "me_LA", MoscowLon);
    Request();
    const auto first = Shown();
    Point("cb_A", "me_FA", PiterLat, "me_LA", PiterLon);
    Request();
    QCOMPARE(LibraryCalls(), (Calls{"AddLine " + Moscow + " " + Moscow, "Fill",
                                    "AddLine " + Piter + " " + Piter, "Fill"}));
    const auto second = Shown();
    QCOMPARE(second, LibraryChoice());
    for (int scale = 0; scale < 7; ++scale) {
        QCOMPARE(second[scale].size(), 2);
        QVERIFY(second[scale].contains(first[scale][0]));
    }
    QVERIFY(ShownTexts()[0].contains(u"O-36"_s));
}

void MainWindowTest::fieldThatDoesNotConvertStopsBeforeTheLibrary() {
    Point("cb_A", "me_FA", MoscowLat, "me_LA", MoscowLon);
    Request();
    const auto earlier = Shown();
    LibraryCalls().clear();

    // The mask rules out such a text from the keyboard; a field laid out
    // with letters in its minutes gives one.
    auto* longitude = Find<TMaskEdit>(form_, "me_LA");
    longitude->SetEditMask(u"!#99°xx'99.99999\";1;0"_s);
    ModalAnswer box;
    Request();
    QVERIFY(box.seen);
    QCOMPARE(box.text, u"'xx' is not a valid floating point value"_s);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(LibraryCalls(), Calls{});
    for (const auto& list : Shown())
        QVERIFY(list.isEmpty());

    // The window goes on; the choice was not touched.
    Click(Find<QCheckBox>(form_, "cb_A"));
    Request();
    QCOMPARE(Shown(), earlier);
}

void MainWindowTest::libraryErrorLosesNothing() {
    Point("cb_A", "me_FA", MoscowLat, "me_LA", MoscowLon);
    Request();
    const auto earlier = Shown();
    Point("cb_B", "me_FB", "095", "me_LB", TulaLon);  // 95 degrees north
    LibraryCalls().clear();
    ModalAnswer box;
    Request();
    QVERIFY(box.seen);
    // The Russian line naming the point and the field first, the library's words after it.
    const QStringList lines = box.text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], u"Широта точки В 095°00'00.00000\" вне пределов ±90°"_s);
    QVERIFY2(lines[1].startsWith(u"latitude 342000"_s), qPrintable(box.text));
    QCOMPARE(LibraryCalls(), (Calls{"AddLine " + Moscow + " 135424 342000"}));
    for (const auto& list : Shown())
        QVERIFY(list.isEmpty());

    Click(Find<QCheckBox>(form_, "cb_A"));
    Click(Find<QCheckBox>(form_, "cb_B"));
    Request();
    QCOMPARE(Shown(), earlier);
}

void MainWindowTest::clearEmptiesListsAndChoice() {
    Point("cb_A", "me_FA", MoscowLat, "me_LA", MoscowLon);
    Request();
    Click(Find<QCheckBox>(form_, "cb_A"));
    LibraryCalls().clear();
    Click(Find<QWidget>(form_, "bb_Clear"));
    QCOMPARE(LibraryCalls(), Calls{"Clear"});
    for (const auto& list : Shown())
        QVERIFY(list.isEmpty());
    // Ticks and fields stay as they were.
    QVERIFY(!Find<QCheckBox>(form_, "cb_A")->isChecked());
    QCOMPARE(Find<TMaskEdit>(form_, "me_FA")->text(), u"055°45'20.00000\""_s);
    Request();
    for (const auto& list : Shown())
        QVERIFY(list.isEmpty());
}

void MainWindowTest::sortTouchesOnlyTheFinestList() {
    Point("cb_A", "me_FA", MoscowLat, "me_LA", MoscowLon);
    Point("cb_B", "me_FB", TulaLat, "me_LB", TulaLon);
    Request();
    const auto before = ShownTexts();
    QStringList sorted = before[6];
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    QVERIFY(sorted != before[6]);  // the library's order is another one
    LibraryCalls().clear();

    Click(Find<QWidget>(form_, "bb_Sort"));
    const auto after = ShownTexts();
    QCOMPARE(after[6], sorted);
    for (int scale = 0; scale < 6; ++scale)
        QCOMPARE(after[scale], before[scale]);
    QCOMPARE(LibraryCalls(), Calls{});
    QVERIFY(!Find<TListBox>(form_, "lb_10")->Sorted());

    Request();  // the next request shows the library's order again
    QCOMPARE(ShownTexts(), before);
}

void MainWindowTest::projectionIsSentOnlyOnChange() {
    auto* rg = Find<TRadioGroup>(form_, "rg");
    Click(rg->Button(1));
    QCOMPARE(LibraryCalls(), Calls{"SetProection 1"});
    Click(rg->Button(0));
    Click(rg->Button(0));
    QCOMPARE(LibraryCalls(), (Calls{"SetProection 1", "SetProection 0"}));
    QCOMPARE(rg->ItemIndex(), 0);

    // The mode reaches the tracer: a long segment differs between the two.
    Point("cb_A", "me_FA", "060", "me_LA", "010");
    Point("cb_B", "me_FB", "060", "me_LB", "050");
    Request();
    const auto plane = Shown();
    Click(Find<QWidget>(form_, "bb_Clear"));
    Click(rg->Button(1));
    Request();
    QVERIFY(Shown()[0] != plane[0]);
}

void MainWindowTest::helpText() {
    const QString expected =
        u"Определение номенклатур для 1-й точки:\n"
        u"\tпометьте точку \u0410 или \u0412 и задайте для нее координаты\n"
        u"\n"
        u"Определение номенклатур для линии:\n"
        u"\tпометьте точку \u0410 и \u0412 и задайте для них координаты\n"
        u"\n"
        u"Кнопки:\n"
        u"\tОчистить - очистка списков номенклатур\n"
        u"\tПодбор - добавить в списки номенклатуры\n"
        u"\tСортир. - отсортировать списки\n"
        u"\n"
        u"При каждом подборе в списки добавляются новые номенклатуры.\n"_s;
    QCOMPARE(ToCp1251(expected).size(), 362);
    ModalAnswer box;
    Click(Find<QWidget>(form_, "bb_Help"));
    QVERIFY(box.seen);
    QCOMPARE(box.text, expected);
    QCOMPARE(box.title, QGuiApplication::applicationDisplayName());
    QCOMPARE(box.buttons, 1);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(LibraryCalls(), Calls{});
}

void MainWindowTest::enterPressesOnlyTheFocusedButtonAndEscDoesNothing() {
    QApplication::setActiveWindow(form_);
    QVERIFY(QTest::qWaitForWindowActive(form_));
    auto* clear = Find<QWidget>(form_, "bb_Clear");
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Return);
    QCOMPARE(LibraryCalls(), Calls{"Clear"});

    for (const char* name : {"cb_A", "me_FA", "lb_10"}) {
        auto* control = Find<QWidget>(form_, name);
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClick(control, Qt::Key_Escape);
    }
    QCOMPARE(LibraryCalls(), Calls{"Clear"});
    QVERIFY(form_->isVisible());
}

void MainWindowTest::exitAndTitleBarClose() {
    // Closing the main window ends the program: it is the one window that
    // counts for quitting (the print window is hidden and never does).
    QVERIFY(QApplication::quitOnLastWindowClosed());
    QVERIFY(form_->testAttribute(Qt::WA_QuitOnClose));
    Click(Find<QWidget>(form_, "bb_Close"));
    QVERIFY(!form_->isVisible());
    const auto windows = QApplication::topLevelWidgets();
    QVERIFY(
        std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));

    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    QVERIFY(form_->close());  // the title bar's close
    QVERIFY(!form_->isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
