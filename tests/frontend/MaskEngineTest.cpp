// The coordinate mask's editing rules, without any window: key scripts in,
// display, read-out text and refused keys out.
#include <QString>
#include <QTest>

#include <stdexcept>

#include "platform/MaskEngine.h"

using namespace Qt::StringLiterals;

namespace {

const std::u16string CoordinateMask = u"!#99°99'99.99999\";1;0";
const std::u16string LongitudeMask = u"!+999°99'99.99999\";1;0";
const QString Untouched = u"000°00'00.00000\""_s;
const QString Blank = u"   °  '  .     \""_s;

// Plays a key script on the engine and counts the refused keys. Plain
// characters are typed; braces hold the other keys:
//   {tab}        the field gets the focus by Tab: whole text selected
//   {at N}       a click before position N: caret there, no selection
//   {sel A B}    selection from A to B (caret at B)
//   {bs} {del} {esc}
//   {paste TEXT} TEXT pasted at the caret
int Play(MaskEngine& field, const QString& script) {
    int refused = 0;
    for (int i = 0; i < script.size(); ++i) {
        if (script[i] != u'{') {
            if (!field.Type(script[i].unicode()))
                ++refused;
            continue;
        }
        const int close = script.indexOf(u'}', i);
        const QString key = script.mid(i + 1, close - i - 1);
        i = close;
        const QStringList words = key.split(u' ');
        if (key == u"tab") {
            field.Enter();
            field.SetSelection(0, field.Length());
        } else if (words[0] == u"at") {
            field.Enter();
            field.SetSelection(words[1].toInt(), words[1].toInt());
        } else if (words[0] == u"sel") {
            field.SetSelection(words[1].toInt(), words[2].toInt());
        } else if (key == u"bs") {
            field.Backspace();
        } else if (key == u"del") {
            field.Delete();
        } else if (key == u"esc") {
            field.Escape();
        } else if (words[0] == u"paste") {
            field.Paste(key.mid(6).toStdU16String());
        } else {
            qFatal("unknown key {%s}", qPrintable(key));
        }
    }
    return refused;
}

QString Q(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

}  // namespace

class MaskEngineTest : public QObject {
    Q_OBJECT
private slots:
    void startsBlank();
    void keys_data();
    void keys();
    void caretStepsOverFixedCharacters_data();
    void caretStepsOverFixedCharacters();
    void escapeWithoutChangeDoesNothing();
    void setTextTakesTheStoredForm();
    void unsupportedMasksAreRejected();
    void signPlace_data();
    void signPlace();
    void lands_data();
    void lands();
};

void MaskEngineTest::startsBlank() {
    MaskEngine field(CoordinateMask);
    QCOMPARE(field.Length(), 16);
    QCOMPARE(Q(field.Display()), Untouched);
    QCOMPARE(Q(field.Text()), Blank);
}

void MaskEngineTest::keys_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refused");

    // Typing in order after Tab.
    QTest::newRow("tab 055453025")
        << "{tab}055453025" << u"055°45'30.25000\""_s << u" 55°45'3 .25   \""_s << 0;
    QTest::newRow("tab 55 is 550 degrees")
        << "{tab}55" << u"550°00'00.00000\""_s << u"55 °  '  .     \""_s << 0;
    QTest::newRow("third degree place")
        << "{at 2}5" << u"005°00'00.00000\""_s << u"  5°  '  .     \""_s << 0;
    QTest::newRow("plus sign") << "{tab}+55" << u"+55°00'00.00000\""_s << u"+55°  '  .     \""_s
                               << 0;
    QTest::newRow("minus sign") << "{tab}-1230" << u"-12°30'00.00000\""_s << u"-12°3 '  .     \""_s
                                << 0;
    QTest::newRow("space in the sign place leaves it empty")
        << "{tab} 12" << u"012°00'00.00000\""_s << u" 12°  '  .     \""_s << 0;
    QTest::newRow("last fraction digit")
        << "{at 14}1" << u"000°00'00.00001\""_s << u"   °  '  .    1\""_s << 0;
    QTest::newRow("minutes 99") << "{at 4}99" << u"000°99'00.00000\""_s << u"   °99'  .     \""_s
                                << 0;
    QTest::newRow("every place full")
        << "{tab}999999999999" << u"999°99'99.99999\""_s << u"999°99'99.99999\""_s << 0;

    // Refused keys change nothing.
    QTest::newRow("letter refused")
        << "{tab}05x5" << u"055°00'00.00000\""_s << u" 55°  '  .     \""_s << 1;
    QTest::newRow("refused key keeps the selection") << "{tab}x" << Untouched << Blank << 1;
    QTest::newRow("sign refused outside the first place") << "{at 1}+-" << Untouched << Blank << 2;
    QTest::newRow("space refused in a digit place") << "{at 4} " << Untouched << Blank << 1;
    QTest::newRow("nothing after the last place")
        << "{at 14}12" << u"000°00'00.00001\""_s << u"   °  '  .    1\""_s << 1;
    QTest::newRow("wrong fixed character refused") << "{at 7}°" << Untouched << Blank << 1;

    // Fixed characters typed: the caret jumps past the next one.
    QTest::newRow("point jumps to the fraction")
        << "{at 7}3.25" << u"000°00'30.25000\""_s << u"   °  '3 .25   \""_s << 0;
    QTest::newRow("degree sign after one digit")
        << "{at 0}7°5" << u"700°50'00.00000\""_s << u"7  °5 '  .     \""_s << 0;

    // Selections are blanked before a typed character goes in.
    QTest::newRow("selection blanked, input at its first place")
        << "{tab}123456{sel 1 9}7" << u"170°00'00.00000\""_s << u"17 °  '  .     \""_s << 0;
    QTest::newRow("selection starting on a fixed character")
        << "{tab}123456{sel 3 6}9" << u"123°90'60.00000\""_s << u"123°9 '6 .     \""_s << 0;

    // Backspace and Delete blank, never shift.
    QTest::newRow("backspace") << "{tab}123{bs}" << u"120°00'00.00000\""_s << u"12 °  '  .     \""_s
                               << 0;
    QTest::newRow("backspace twice then retype")
        << "{tab}1234{bs}{bs}9" << u"129°00'00.00000\""_s << u"129°  '  .     \""_s << 0;
    QTest::newRow("backspace at the start") << "{at 0}{bs}" << Untouched << Blank << 0;
    QTest::newRow("delete at the caret")
        << "{tab}123456{at 1}{del}" << u"103°45'60.00000\""_s << u"1 3°45'6 .     \""_s << 0;
    QTest::newRow("delete on a fixed character blanks the next place")
        << "{tab}123456{at 3}{del}" << u"123°05'60.00000\""_s << u"123° 5'6 .     \""_s << 0;
    QTest::newRow("delete a selection")
        << "{tab}123456{sel 2 5}{del}" << u"120°05'60.00000\""_s << u"12 ° 5'6 .     \""_s << 0;
    QTest::newRow("backspace a whole selection") << "{tab}123{tab}{bs}" << Untouched << Blank << 0;

    // Escape puts back the text of the moment the field got the focus.
    QTest::newRow("escape") << "{tab}123{tab}456{esc}" << u"123°00'00.00000\""_s
                            << u"123°  '  .     \""_s << 0;
    QTest::newRow("escape on a fresh field") << "{tab}456{esc}" << Untouched << Blank << 0;

    // Paste: each character by the typing rule, misfits become blanks.
    QTest::newRow("paste a display") << "{at 0}{paste 055°45'30.25000\"}" << u"055°45'30.25000\""_s
                                     << u" 55°45'3 .25   \""_s << 0;
    QTest::newRow("paste a read-out text") << "{at 0}{paste  55°45'3 .25   \"}"
                                           << u"055°45'30.25000\""_s << u" 55°45'3 .25   \""_s << 0;
    QTest::newRow("paste digits only runs over the fixed characters")
        << "{at 0}{paste 0554530}" << u"055°45'30.00000\""_s << u" 55°45'3 .     \""_s << 0;
    QTest::newRow("paste misfits become blanks")
        << "{tab}999999{at 0}{paste 1x2}" << u"102°99'90.00000\""_s << u"1 2°99'9 .     \""_s << 0;
    QTest::newRow("paste over a selection")
        << "{tab}999999999999{sel 4 9}{paste 1}" << u"999°10'00.99999\""_s << u"999°1 '  .99999\""_s
        << 0;
    QTest::newRow("paste too long is cut")
        << "{at 10}{paste 123456789}" << u"000°00'00.12345\""_s << u"   °  '  .12345\""_s << 0;
    QTest::newRow("paste a sign only where it fits")
        << "{at 0}{paste -1-2}" << u"-10°20'00.00000\""_s << u"-1 °2 '  .     \""_s << 0;
}

void MaskEngineTest::keys() {
    QFETCH(QString, script);
    MaskEngine field(CoordinateMask);
    const int refused = Play(field, script);
    QTEST(Q(field.Display()), "display");
    QTEST(Q(field.Text()), "text");
    QTEST(refused, "refused");
    QCOMPARE(field.Display().size(), 16u);
}

void MaskEngineTest::caretStepsOverFixedCharacters_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("caret");
    QTest::newRow("after the third degree digit") << "{tab}123" << 4;
    QTest::newRow("after the minutes") << "{tab}12345" << 7;
    QTest::newRow("after the seconds") << "{tab}1234567" << 10;
    QTest::newRow("after the last place") << "{tab}999999999999" << 16;
    QTest::newRow("typed into a selection") << "{tab}{sel 4 9}1" << 5;
    QTest::newRow("backspace over a fixed character") << "{at 4}{bs}" << 2;
    QTest::newRow("delete keeps the caret") << "{at 5}{del}" << 5;
    QTest::newRow("fixed character typed") << "{at 5}'" << 7;
    QTest::newRow("after a paste") << "{at 0}{paste 123}" << 4;
}

void MaskEngineTest::caretStepsOverFixedCharacters() {
    QFETCH(QString, script);
    MaskEngine field(CoordinateMask);
    Play(field, script);
    QTEST(field.Caret(), "caret");
    QVERIFY(!field.HasSelection());
}

void MaskEngineTest::escapeWithoutChangeDoesNothing() {
    MaskEngine field(CoordinateMask);
    Play(field, "{tab}12{tab}");
    QVERIFY(!field.Escape());
    QCOMPARE(Q(field.Display()), u"120°00'00.00000\""_s);
    field.SetSelection(2, 2);
    Play(field, "3{bs}");  // changed and changed back
    QVERIFY(!field.Escape());
}

void MaskEngineTest::setTextTakesTheStoredForm() {
    MaskEngine field(CoordinateMask);
    field.SetText(u" 55°45'3 .25   \"");
    QCOMPARE(Q(field.Display()), u"055°45'30.25000\""_s);
    field.SetText(u"x5");  // misfits and missing places are empty
    QCOMPARE(Q(field.Display()), u"050°00'00.00000\""_s);
    field.SetText(Blank.toStdU16String());
    QCOMPARE(Q(field.Display()), Untouched);
}

void MaskEngineTest::unsupportedMasksAreRejected() {
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MaskEngine(u"000;1;_"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MaskEngine(u"999"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MaskEngine(u"999;1"));
    // Without the fixed characters in the read-out.
    MaskEngine field(u"99:99;0;_");
    field.Paste(u"1234");
    QCOMPARE(Q(field.Display()), u"12:34"_s);
    QCOMPARE(Q(field.Text()), u"1234"_s);
}

// "+": a place for a sign alone, shown as a space while empty; a digit typed
// on it goes on to the next place.
void MaskEngineTest::signPlace_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refused");
    QTest::newRow("empty") << "" << u" 000°00'00.00000\""_s << u"    °  '  .     \""_s << 0;
    QTest::newRow("minus and three digits")
        << "{tab}-1694800" << u"-169°48'00.00000\""_s << u"-169°48'  .     \""_s << 0;
    QTest::newRow("digits pass the sign place")
        << "{tab}037" << u" 037°00'00.00000\""_s << u"  37°  '  .     \""_s << 0;
    QTest::newRow("plus") << "{at 0}+" << u"+000°00'00.00000\""_s << u"+   °  '  .     \""_s << 0;
    QTest::newRow("space empties it")
        << "{at 0}-{at 0} " << u" 000°00'00.00000\""_s << u"    °  '  .     \""_s << 0;
    QTest::newRow("sign refused past it")
        << "{at 1}-" << u" 000°00'00.00000\""_s << u"    °  '  .     \""_s << 1;
    QTest::newRow("backspace empties it to a space")
        << "{tab}-1{bs}{bs}" << u" 000°00'00.00000\""_s << u"    °  '  .     \""_s << 0;
    QTest::newRow("paste digits") << "{at 0}{paste 5}" << u" 500°00'00.00000\""_s
                                  << u" 5  °  '  .     \""_s << 0;
}

void MaskEngineTest::signPlace() {
    QFETCH(QString, script);
    MaskEngine field(LongitudeMask);
    QCOMPARE(field.Length(), 17);
    const int refused = Play(field, script);
    QTEST(Q(field.Display()), "display");
    QTEST(Q(field.Text()), "text");
    QTEST(refused, "refused");
}

// Whether a paste lands as it stands: place for place where it is a field's
// text, or as typed where it holds no fixed character.
void MaskEngineTest::lands_data() {
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("lands");
    QTest::newRow("digits") << false << 0 << u"0554520"_s << true;
    QTest::newRow("a display") << false << 0 << u"055°45'30.25000\""_s << true;
    QTest::newRow("a read-out text") << false << 0 << u" 55°45'3 .25   \""_s << true;
    QTest::newRow("minutes into the minutes") << false << 4 << u"45"_s << true;
    QTest::newRow("nothing") << false << 0 << QString() << true;
    QTest::newRow("marks out of place") << false << 0 << u"55°45'20\""_s << false;
    QTest::newRow("a decimal point") << false << 0 << u"55.7556"_s << false;
    QTest::newRow("letters") << false << 0 << u"1a2b3"_s << false;
    QTest::newRow("blanks between digits") << false << 0 << u"55 45"_s << false;
    QTest::newRow("past the last place") << false << 0 << u"1234567890123"_s << false;
    QTest::newRow("display past the end") << false << 1 << u"055°45'30.25000\""_s << false;
    QTest::newRow("west longitude") << true << 0 << u"-1694800"_s << true;
    QTest::newRow("longitude display") << true << 0 << u" 037°37'03.00000\""_s << true;
    QTest::newRow("sign inside") << true << 0 << u"12-3"_s << false;
}

void MaskEngineTest::lands() {
    QFETCH(bool, longitude);
    QFETCH(int, caret);
    QFETCH(QString, pasted);
    MaskEngine field(longitude ? LongitudeMask : CoordinateMask);
    field.SetSelection(caret, caret);
    QTEST(field.Lands(pasted.toStdU16String()), "lands");
}

QTEST_APPLESS_MAIN(MaskEngineTest)
#include "MaskEngineTest.moc"
