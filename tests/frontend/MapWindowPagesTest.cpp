// The map window's status line and its pages: failed tiles say so once in a
// line that never widens the window, and every exported or printed drawing
// holds the name of every chosen sheet, read back from the files themselves
// (pdftotext for PDF, the text elements of SVG).

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "F_Diagram.h"
#include "map/MapInput.h"
#include "map/TileLayer.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double Degree = 3600;  // arc-seconds
constexpr int Scale10k = 6;

// Every text of a PDF, by poppler's pdftotext.
QString PdfText(const QString& file) {
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        qFatal("pdftotext (poppler-utils) is missing: scripts/install-deps.sh");
    QProcess run;
    run.start(pdftotext, {u"-raw"_s, file, u"-"_s});
    run.waitForFinished(60000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

int PdfPages(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(u"/Type\\s*/Page[^s]"_s)));
}

QString SvgFile(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The texts of an SVG run together: a name written in Latin and Cyrillic
// comes as a text element per script.
QString SvgText(const QString& svg) {
    QString text = svg;
    text.remove(QRegularExpression(u"<[^>]*>"_s));
    text.remove(QRegularExpression(u"\\s"_s));
    return text;
}

QStringList Missing(const std::vector<QString>& names, const QString& text) {
    QStringList missing;
    for (const QString& name : names)
        if (!text.contains(name))
            missing << name;
    return missing;
}

}  // namespace

class MapWindowPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void failedTilesSayItOnceAndKeepTheWidth();
    void everyChosenNameIsExported_data();
    void everyChosenNameIsExported();
    void everyChosenNameIsPrinted();

private:
    QTemporaryDir folder_;
};

void MapWindowPagesTest::initTestCase() {
    QCoreApplication::setOrganizationName(u"SheetPickTests"_s);
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    QVERIFY(folder_.isValid());
}

// A server that cannot be reached, asked again and again: one note, the
// last, and the window no wider than before.
void MapWindowPagesTest::failedTilesSayItOnceAndKeepTheWidth() {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    F_Diagram window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int least = window.minimumSizeHint().width();
    window.AddInput(map::DrawnBox(QPointF(37 * Degree, -55 * Degree), QPointF(38 * Degree, -56 * Degree)));
    for (int attempt = 0; attempt < 4; ++attempt) {
        window.SetTileUrl(u"http://127.0.0.1:%1/%2/{z}/{x}/{y}.png"_s.arg(port).arg(attempt));
        window.SetTilesShown(false);
        window.SetTilesShown(true);
        QTRY_VERIFY_WITH_TIMEOUT(window.Tiles().Stopped(), 20000);
        // A long reason, as servers give them.
        emit window.Tiles().Unreachable(u"карта из сети недоступна (%1)"_s.arg(QString(300, u'x')));
    }
    QCOMPARE(window.Status().count(u"карта из сети недоступна"_s), 1);
    QVERIFY(window.Status().contains(u"листов"_s));  // the counts stay
    QCOMPARE(window.minimumSizeHint().width(), least);
    QVERIFY(window.width() <= 800);
}

void MapWindowPagesTest::everyChosenNameIsExported_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<double>("side");  // degrees of the box at 1:10 000
    QTest::newRow("pdf, a few sheets") << u"pdf"_s << 0.1;
    QTest::newRow("pdf, many sheets") << u"pdf"_s << 1.5;
    QTest::newRow("svg and png, many sheets") << u"svg"_s << 1.5;
    QTest::newRow("pdf, more than a page can name") << u"pdf"_s << 3.0;
    QTest::newRow("svg and png, more than a picture can name") << u"svg"_s << 3.0;
}

// The names go on the map while a picture of reasonable size holds them (864
// sheets of 1:10 000); past that (3 456 sheets) they are listed after it.
void MapWindowPagesTest::everyChosenNameIsExported() {
    QFETCH(QString, suffix);
    QFETCH(double, side);
    F_Diagram window;
    window.SetScale(Scale10k);
    window.AddInput(map::DrawnBox(QPointF(37.5 * Degree, -(55.5 + side) * Degree),
                                  QPointF((37.5 + side) * Degree, -55.5 * Degree)));
    const std::vector<QString>& names = window.Diagram().ChosenNames();
    QVERIFY(!names.empty());
    const QString file = folder_.filePath(u"export-%1-%2.%3"_s.arg(side).arg(names.size()).arg(suffix));
    window.Export(file);
    if (suffix == u"pdf") {
        QCOMPARE(Missing(names, PdfText(file)), QStringList());
    } else {
        const QString svg = SvgFile(file);
        QCOMPARE(Missing(names, SvgText(svg)), QStringList());
        // The PNG is laid out as the SVG is: the same size, names listed.
        const QString png = file.chopped(3) + u"png"_s;
        window.Export(png);
        const auto box = QRegularExpression(u"viewBox=\"0 0 (\\d+) (\\d+)\""_s).match(svg);
        QVERIFY(box.hasMatch());
        QCOMPARE(QImageReader(png).size(), QSize(box.captured(1).toInt(), box.captured(2).toInt()));
    }
}

void MapWindowPagesTest::everyChosenNameIsPrinted() {
    F_Diagram window;
    window.SetScale(Scale10k);
    window.AddInput(map::DrawnBox(QPointF(37.5 * Degree, -57 * Degree), QPointF(39 * Degree, -55.5 * Degree)));
    const std::vector<QString>& names = window.Diagram().ChosenNames();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString file = folder_.filePath(u"printed.pdf"_s);
    printer.setOutputFileName(file);
    window.PrintOn(printer);
    QCOMPARE(Missing(names, PdfText(file)), QStringList());
    QVERIFY(PdfPages(file) >= 2);
}

QTEST_MAIN(MapWindowPagesTest)
#include "MapWindowPagesTest.moc"
