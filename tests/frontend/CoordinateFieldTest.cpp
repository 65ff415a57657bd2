// The coordinate fields of the main window, keyed as a user would, and the
// conversion of their read-out text into arc-seconds.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <cstdio>

#include "F_Main.h"
#include "FormDriver.h"
#include "platform/Application.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace {

QString Exact(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return QString::fromLatin1(text);
}

// The point to click for a caret before position `position`.
QPoint CaretPoint(TMaskEdit* field, int position) {
    const int y = field->height() / 2;
    for (int x = 0; x < field->width(); ++x)
        if (field->cursorPositionAt(QPoint(x, y)) == position)
            return QPoint(x, y);
    qFatal("no point for caret position %d", position);
}

// Plays a key script on the field. Plain characters are key presses; braces
// hold the others: {tab} enters the field by Tab, {at N} clicks before
// position N, {bs} {del} {esc} {left} {home}, {paste TEXT} pastes with Ctrl+V.
void Play(TMaskEdit* field, QWidget* elsewhere, const QString& script) {
    for (int i = 0; i < script.size(); ++i) {
        if (script[i] != u'{') {
            QTest::keyClick(field, script[i].toLatin1());
            continue;
        }
        const int close = script.indexOf(u'}', i);
        const QString key = script.mid(i + 1, close - i - 1);
        i = close;
        if (key == u"tab") {
            elsewhere->setFocus(Qt::TabFocusReason);
            field->setFocus(Qt::TabFocusReason);
        } else if (key.startsWith(u"at ")) {
            elsewhere->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(field, Qt::LeftButton, {}, CaretPoint(field, key.mid(3).toInt()));
        } else if (key == u"bs") {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else if (key == u"del") {
            QTest::keyClick(field, Qt::Key_Delete);
        } else if (key == u"esc") {
            QTest::keyClick(field, Qt::Key_Escape);
        } else if (key == u"left") {
            QTest::keyClick(field, Qt::Key_Left);
        } else if (key == u"home") {
            QTest::keyClick(field, Qt::Key_Home);
        } else if (key.startsWith(u"paste ")) {
            QGuiApplication::clipboard()->setText(key.mid(6));
            QTest::keySequence(field, QKeySequence::Paste);
        } else {
            qFatal("unknown key {%s}", qPrintable(key));
        }
    }
}

}  // namespace

class CoordinateFieldTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void settingsOfTheFourFields();
    void typing_data();
    void typing();
    void longitudeTyping_data();
    void longitudeTyping();
    void pasteReadsCoordinates_data();
    void pasteReadsCoordinates();
    void pastedPointFillsBothFields_data();
    void pastedPointFillsBothFields();
    void pasteRefused_data();
    void pasteRefused();
    void refusedKeyChangesNothing();
    void escapeAfterComingBackToTheWindow();
    void contextMenuPasteGoesThroughTheMask();
    void qtSpeaksRussian();
    void dmsToSeconds_data();
    void dmsToSeconds();
    void dmsToSecondsLeavesTheTextAlone();
    void notANumber_data();
    void notANumber();

private:
    TForm1* form_ = nullptr;
};

void CoordinateFieldTest::init() {
    form_ = new TForm1;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
}

void CoordinateFieldTest::cleanup() {
    delete form_;
    form_ = nullptr;
}

void CoordinateFieldTest::settingsOfTheFourFields() {
    for (const char* name : {"me_FA", "me_FB"}) {
        auto* field = Find<TMaskEdit>(form_, name);
        QCOMPARE(field->EditMask(), u"!#99°99'99.99999\";1;0"_s);
        QCOMPARE(field->maxLength(), 16);
        QCOMPARE(field->text(), u"000°00'00.00000\""_s);
        QCOMPARE(field->Text(), u"   °  '  .     \""_s);
        QCOMPARE(field->layoutDirection(), Qt::LeftToRight);
    }
    // Longitudes: a sign place before three degree digits.
    for (const char* name : {"me_LA", "me_LB"}) {
        auto* field = Find<TMaskEdit>(form_, name);
        QCOMPARE(field->EditMask(), u"!+999°99'99.99999\";1;0"_s);
        QCOMPARE(field->maxLength(), 17);
        QCOMPARE(field->text(), u" 000°00'00.00000\""_s);
        QCOMPARE(field->Text(), u"    °  '  .     \""_s);
        QCOMPARE(field->layoutDirection(), Qt::LeftToRight);
    }
}

void CoordinateFieldTest::typing_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");

    QTest::newRow("tab 0 5 5 4 5 3 0 2 5")
        << "{tab}055453025" << u"055°45'30.25000\""_s << u" 55°45'3 .25   \""_s << 200730.25;
    QTest::newRow("tab 5 5 is 550 degrees")
        << "{tab}55" << u"550°00'00.00000\""_s << u"55 °  '  .     \""_s << 1980000.0;
    QTest::newRow("click third degree place")
        << "{at 2}5" << u"005°00'00.00000\""_s << u"  5°  '  .     \""_s << 18000.0;
    QTest::newRow("plus sign") << "{tab}+55" << u"+55°00'00.00000\""_s << u"+55°  '  .     \""_s
                               << 198000.0;
    QTest::newRow("minus sign") << "{tab}-1230" << u"-12°30'00.00000\""_s << u"-12°3 '  .     \""_s
                                << -45000.0;
    QTest::newRow("minus zero degrees")
        << "{tab}-0030" << u"-00°30'00.00000\""_s << u"-  °3 '  .     \""_s << -1800.0;
    QTest::newRow("last fraction digit")
        << "{at 14}1" << u"000°00'00.00001\""_s << u"   °  '  .    1\""_s << 0.00001;
    QTest::newRow("minutes 99") << "{at 4}99" << u"000°99'00.00000\""_s << u"   °99'  .     \""_s
                                << 5940.0;
    QTest::newRow("point jumps to the fraction")
        << "{at 7}3.25" << u"000°00'30.25000\""_s << u"   °  '3 .25   \""_s << 30.25;
    QTest::newRow("escape puts back the entered text")
        << "{tab}055{tab}999{esc}" << u"055°00'00.00000\""_s << u" 55°  '  .     \""_s << 198000.0;
    QTest::newRow("backspace blanks")
        << "{tab}05545{bs}{bs}3" << u"055°30'00.00000\""_s << u" 55°3 '  .     \""_s << 199800.0;
    QTest::newRow("delete blanks")
        << "{tab}055453{home}{del}" << u"055°45'30.00000\""_s << u" 55°45'3 .     \""_s << 200730.0;
    QTest::newRow("caret keys then overtype")
        << "{tab}055453{left}{left}{left}9" << u"055°49'30.00000\""_s << u" 55°49'3 .     \""_s
        << 200970.0;
    QTest::newRow("paste a field's text")
        << "{tab}{paste  55°45'3 .25   \"}" << u"055°45'30.25000\""_s << u" 55°45'3 .25   \""_s
        << 200730.25;
    QTest::newRow("paste digits as typed")
        << "{tab}{paste 0554520}" << u"055°45'20.00000\""_s << u" 55°45'2 .     \""_s << 200720.0;
}

// Every longitude from 180° west to 360° east, typed after Tab.
void CoordinateFieldTest::longitudeTyping_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("display");
    QTest::addColumn<double>("seconds");
    QTest::newRow("169°48' west") << "{tab}-1694800" << u"-169°48'00.00000\""_s << -611280.0;
    QTest::newRow("180° west") << "{tab}-1800000" << u"-180°00'00.00000\""_s << -648000.0;
    QTest::newRow("360° east") << "{tab}3600000" << u" 360°00'00.00000\""_s << 1296000.0;
    QTest::newRow("three digits as before")
        << "{tab}0373703" << u" 037°37'03.00000\""_s << 135423.0;
    QTest::newRow("plus sign") << "{tab}+0373703" << u"+037°37'03.00000\""_s << 135423.0;
    QTest::newRow("minus before small degrees")
        << "{tab}-0053010" << u"-005°30'10.00000\""_s << -19810.0;
    QTest::newRow("sign refused past its place")
        << "{tab}12-3" << u" 123°00'00.00000\""_s << 442800.0;
    QTest::newRow("backspace to the sign")
        << "{tab}-12{bs}{bs}{bs}+" << u"+000°00'00.00000\""_s << 0.0;
}

void CoordinateFieldTest::longitudeTyping() {
    QFETCH(QString, script);
    auto* field = Find<TMaskEdit>(form_, "me_LA");
    Play(field, Find<QWidget>(form_, "me_FA"), script);
    QTEST(field->text(), "display");
    QFETCH(double, seconds);
    QCOMPARE(Exact(DmsToSeconds(field->Text())), Exact(seconds));
}

// A paste in any form the core's reader takes fills the whole field; digits
// alone, or a field's own text, land place for place as typed.
void CoordinateFieldTest::pasteReadsCoordinates_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("display");
    QTest::addColumn<double>("seconds");
    const auto lat = [](const char* name, const QString& pasted, const QString& display,
                        double seconds) {
        QTest::newRow(name) << u"me_FA"_s << pasted << display << seconds;
    };
    const auto lon = [](const char* name, const QString& pasted, const QString& display,
                        double seconds) {
        QTest::newRow(name) << u"me_LA"_s << pasted << display << seconds;
    };
    lat("decimal degrees", u"55.7556"_s, u"055°45'20.16000\""_s, 200720.16);
    lat("primes", u"55°45′20″"_s, u"055°45'20.00000\""_s, 200720.0);
    lat("ascii marks", u"55°45'20\""_s, u"055°45'20.00000\""_s, 200720.0);
    lat("blanks around, letter after", u"  55°45'20\" N \n"_s, u"055°45'20.00000\""_s, 200720.0);
    lat("colons", u"55:45:20.5"_s, u"055°45'20.50000\""_s, 200720.5);
    lat("south by a letter", u"33°30' ю.ш."_s, u"-33°30'00.00000\""_s, -120600.0);
    lat("south by a sign", u"-33.5"_s, u"-33°30'00.00000\""_s, -120600.0);
    lat("rounded to the field", u"55.123456789"_s, u"055°07'24.44444\""_s, 198444.44444);
    lat("the field's display", u"055°45'30.25000\""_s, u"055°45'30.25000\""_s, 200730.25);
    lon("west by letters", u"169°48' з.д."_s, u"-169°48'00.00000\""_s, -611280.0);
    lon("west by a sign", u"-169.8"_s, u"-169°48'00.00000\""_s, -611280.0);
    lon("letter after", u"169d48'W"_s, u"-169°48'00.00000\""_s, -611280.0);
    lon("east, decimal", u"37.62"_s, u" 037°37'12.00000\""_s, 135432.0);
    lon("digits as typed", u"-1694800"_s, u"-169°48'00.00000\""_s, -611280.0);
}

void CoordinateFieldTest::pasteReadsCoordinates() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    auto* edit = Find<TMaskEdit>(form_, qPrintable(field));
    Play(edit, Find<QWidget>(form_, "me_LB"), u"{tab}{paste "_s + pasted + u'}');
    QTEST(edit->text(), "display");
    QFETCH(double, seconds);
    QCOMPARE(Exact(DmsToSeconds(edit->Text())), Exact(seconds));
}

void CoordinateFieldTest::pastedPointFillsBothFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::newRow("into the latitude")
        << u"me_FA"_s << u"55.75 37.62"_s << u"055°45'00.00000\""_s << u" 037°37'12.00000\""_s;
    QTest::newRow("into the longitude, with letters")
        << u"me_LB"_s << u"33°52'S 151°12'E"_s << u"-33°52'00.00000\""_s << u" 151°12'00.00000\""_s;
}

// A point copied from a map or a message, pasted into either field of a point.
void CoordinateFieldTest::pastedPointFillsBothFields() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    const bool a = field.endsWith(u'A');
    auto* edit = Find<TMaskEdit>(form_, qPrintable(field));
    Play(edit, Find<QWidget>(form_, "me_FB"), u"{tab}{paste "_s + pasted + u'}');
    QTEST(Find<TMaskEdit>(form_, a ? "me_FA" : "me_FB")->text(), "latitude");
    QTEST(Find<TMaskEdit>(form_, a ? "me_LA" : "me_LB")->text(), "longitude");
}

// A paste the reader refuses leaves the field as it was and says why.
void CoordinateFieldTest::pasteRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");  // the error box's first line
    QTest::newRow("longitude into a latitude")
        << u"me_FA"_s << u"37°37' в.д."_s
        << u"Вставлена долгота «37°37' в.д.», а это поле широты"_s;
    QTest::newRow("latitude into a longitude")
        << u"me_LB"_s << u"N55.75"_s << u"Вставлена широта «N55.75», а это поле долготы"_s;
    QTest::newRow("parts without marks")
        << u"me_FA"_s << u"55 45 20"_s
        << u"Вставленный текст «55 45 20» не читается как координата"_s;
    QTest::newRow("letters") << u"me_FA"_s << u"1a2b3"_s
                             << u"Вставленный текст «1a2b3» не читается как координата"_s;
    QTest::newRow("minutes of 60")
        << u"me_LA"_s << u"37°60'"_s << u"Вставленный текст «37°60'» не читается как координата"_s;
    QTest::newRow("too many degrees for the field")
        << u"me_FA"_s << u"-120.5"_s
        << u"Значение -120°30'00.00000\" не помещается в поле широты"_s;
}

void CoordinateFieldTest::pasteRefused() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    auto* edit = Find<TMaskEdit>(form_, qPrintable(field));
    Play(edit, Find<QWidget>(form_, "me_FB"), u"{tab}0102"_s);
    const QString before = edit->text();
    ModalAnswer box;
    Play(edit, Find<QWidget>(form_, "me_FB"), u"{paste "_s + pasted + u'}');
    QVERIFY(box.seen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QTEST(box.text.section(u'\n', 0, 0), "message");
    QCOMPARE(edit->text(), before);
}

void CoordinateFieldTest::typing() {
    QFETCH(QString, script);
    auto* field = Find<TMaskEdit>(form_, "me_FA");
    Play(field, Find<QWidget>(form_, "me_LA"), script);
    QTEST(field->text(), "display");
    QTEST(field->Text(), "text");
    QFETCH(double, seconds);
    const double value = DmsToSeconds(field->Text());
    QCOMPARE(Exact(value), Exact(seconds));
}

void CoordinateFieldTest::refusedKeyChangesNothing() {
    auto* field = Find<TMaskEdit>(form_, "me_LA");
    Play(field, Find<QWidget>(form_, "me_FA"), "{tab}0373");
    const QString before = field->text();
    const int caret = field->cursorPosition();
    for (const char key : {'x', '+', ' ', '/', '"'})
        QTest::keyClick(field, key);
    QCOMPARE(field->text(), before);
    QCOMPARE(field->cursorPosition(), caret);
    // Keys that would edit past the mask do nothing either.
    QTest::keySequence(field, QKeySequence::Undo);
    QTest::keySequence(field, QKeySequence::DeleteStartOfWord);
    QCOMPARE(field->text(), before);
}

void CoordinateFieldTest::escapeAfterComingBackToTheWindow() {
    // The remembered text is the one of entering the field, not of the
    // window getting the focus back (after an error box, say).
    auto* field = Find<TMaskEdit>(form_, "me_FB");
    Play(field, Find<QWidget>(form_, "me_LB"), "{tab}01");
    QFocusEvent windowBack(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(field, &windowBack);
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), u"000°00'00.00000\""_s);
}

void CoordinateFieldTest::contextMenuPasteGoesThroughTheMask() {
    auto* field = Find<TMaskEdit>(form_, "me_LB");
    Play(field, Find<QWidget>(form_, "me_FB"), "{at 0}");
    QGuiApplication::clipboard()->setText(u"12°34'56.78901\""_s);
    field->PasteFromClipboard();
    QCOMPARE(field->text(), u" 012°34'56.78901\""_s);
    field->selectAll();
    field->CutToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), u" 012°34'56.78901\""_s);
    QCOMPARE(field->text(), u" 000°00'00.00000\""_s);
}

void CoordinateFieldTest::qtSpeaksRussian() {
    // The field's menu and the standard boxes take their words from Qt's
    // own Russian translation.
    const QString english = QCoreApplication::translate("QLineEdit", "&Paste");
    QVERIFY(InstallRussianQtTranslation(*qApp));
    const QString russian = QCoreApplication::translate("QLineEdit", "&Paste");
    QVERIFY2(russian != english && russian.contains(QChar(u'В')), qPrintable(russian));
}

void CoordinateFieldTest::dmsToSeconds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    QTest::newRow("untouched") << u"   °  '  .     \""_s << 0.0;
    QTest::newRow("as shown") << u"055°45'30.25000\""_s << 200730.25;
    QTest::newRow("read-out") << u" 55°45'3 .25   \""_s << 200730.25;
    QTest::newRow("third place") << u"  5°  '  .     \""_s << 18000.0;
    QTest::newRow("plus") << u"+55°  '  .     \""_s << 198000.0;
    QTest::newRow("minus negates the whole value") << u"-12°3 '  .     \""_s << -45000.0;
    QTest::newRow("minus before zero degrees") << u"-  °3 '  .     \""_s << -1800.0;
    QTest::newRow("minus and fraction") << u"-  °  '  .    1\""_s << -0.00001;
    QTest::newRow("last fraction place") << u"   °  '  .    1\""_s << 0.00001;
    QTest::newRow("minutes 99") << u"   °99'  .     \""_s << 5940.0;
    QTest::newRow("largest") << u"999°99'99.99999\""_s << 3602439.99999;
    QTest::newRow("fixed places are not read") << u"001x02y03z00004?"_s << 3723.00004;
    // A longitude field's text: a sign place and three degree digits.
    QTest::newRow("longitude west") << u"-169°48'  .     \""_s << -611280.0;
    QTest::newRow("longitude without a sign") << u"  37°37' 3.     \""_s << 135423.0;
    QTest::newRow("longitude plus") << u"+360°  '  .     \""_s << 1296000.0;
}

void CoordinateFieldTest::dmsToSeconds() {
    QFETCH(QString, text);
    QFETCH(double, seconds);
    QCOMPARE(Exact(DmsToSeconds(text)), Exact(seconds));
}

void CoordinateFieldTest::dmsToSecondsLeavesTheTextAlone() {
    const QString text = u" 55°  '  .     \""_s;
    const QString copy = text;
    DmsToSeconds(text);
    QCOMPARE(text, copy);
}

void CoordinateFieldTest::notANumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters in the minutes")
        << u"   °xx'  .     \""_s << u"'xx' is not a valid floating point value"_s;
    QTest::newRow("sign in the seconds")
        << u" 12°  '-5.     \""_s << u"'-5' is not a valid floating point value"_s;
    QTest::newRow("sign inside the degrees")
        << u"1-2°  '  .     \""_s << u"'1-2' is not a valid floating point value"_s;
    QTest::newRow("decimal comma in the fraction")
        << u"   °  '  .1,5  \""_s << u"'1,500' is not a valid floating point value"_s;
    QTest::newRow("too short") << u"12"_s << u"'' is not a valid floating point value"_s;
}

void CoordinateFieldTest::notANumber() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        DmsToSeconds(text);
        QFAIL("no error");
    } catch (const EConvertError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

QTEST_MAIN(CoordinateFieldTest)
#include "CoordinateFieldTest.moc"
