// The print and export window: its layout, the composed list, ticks that
// last, and the bytes of the file it writes.
#include <sys/resource.h>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "F_Main.h"
#include "F_Print.h"
#include "FormDriver.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/LastFolder.h"
#include "platform/TBitBtn.h"

using namespace Qt::StringLiterals;

namespace {

const char* const Ticks[8] = {"cb_1000", "cb_500", "cb_200", "cb_100",
                              "cb_50",   "cb_25",  "cb_10",  "cb_Title"};

// Code page 1251 bytes from text written here in UTF-8.
std::string Cp1251(const QString& text) {
    return ToCp1251(text).toStdString();
}

}  // namespace

class PrintWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndLayout_data();
    void windowAndLayout();
    void listAdapterDecodesCodePage1251();
    void composition_data();
    void composition();
    void ticksLastAcrossShowings();
    void tabOrder();
    void escAndEnterDoNotClose();
    void printFromTheMainWindowTakesTheSortedList();
    void fileBytes();
    void fileThroughTheStandardDialog();
    void fileDialogOpensInTheLastFolderWithADatedName();
    void cancelledDialogWritesNothing();
    void fileThatCannotBeCreated();
    void failedWriteKeepsTheEarlierFile();

private:
    // Opens the window on the seven lists; `act` runs while it is shown,
    // then the window is closed with its button.
    void Open(const std::function<void()>& act);
    void SetTicks(const QString& pattern);  // "11111111": cb_1000 ... cb_10, cb_Title
    QStringList Composed() const { return Entries(Find<TListBox>(window_, "lb_Spisok")); }

    TFormPrint* window_ = nullptr;
    TListBox* lists_[7] = {};
    std::unique_ptr<QTemporaryDir> dir_;
    QTemporaryDir settings_;  // the last folder is kept here, not in the user's settings
};

void PrintWindowTest::initTestCase() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}

void PrintWindowTest::init() {
    window_ = new TFormPrint;
    dir_ = std::make_unique<QTemporaryDir>();
    for (auto*& list : lists_)
        list = new TListBox;
}

void PrintWindowTest::cleanup() {
    delete window_;
    for (auto*& list : lists_) {
        delete list;
        list = nullptr;
    }
    TSaveDialog::SetRunner({});
}

void PrintWindowTest::Open(const std::function<void()>& act) {
    bool shown = false;
    ModalAnswer answer([&](QWidget* modal) {
        shown = modal == window_;
        if (shown && act)
            act();
        Click(Find<QWidget>(window_, "bb_Close"));
    });
    window_->ShowFor(lists_[0], lists_[1], lists_[2], lists_[3], lists_[4], lists_[5], lists_[6]);
    QVERIFY(shown);
    QVERIFY(!window_->isVisible());
}

void PrintWindowTest::SetTicks(const QString& pattern) {
    for (int i = 0; i < 8; ++i) {
        auto* box = Find<QCheckBox>(window_, Ticks[i]);
        if (box->isChecked() != (pattern[i] == u'1'))
            Click(box);
    }
}

void PrintWindowTest::windowAndLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");
    const auto row = [](const char* name, const QString& caption, const char* container, int x,
                        int y, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << caption
                            << QString::fromLatin1(container) << QRect(x, y, w, h);
    };
    row("GroupBox1", u" Масштабы "_s, "TFormPrint", 10, 10, 110, 190);
    row("cb_1000", u"1 : 1 000 000"_s, "GroupBox1", 10, 20, 90, 17);
    row("cb_500", u"1 : 500 000"_s, "GroupBox1", 10, 40, 90, 17);
    row("cb_200", u"1 : 200 000"_s, "GroupBox1", 10, 60, 90, 17);
    row("cb_100", u"1 : 100 000"_s, "GroupBox1", 10, 80, 90, 17);
    row("cb_50", u"1 : 50 000"_s, "GroupBox1", 10, 100, 90, 17);
    row("cb_25", u"1 : 25 000"_s, "GroupBox1", 10, 120, 90, 17);
    row("cb_10", u"1 : 10 000"_s, "GroupBox1", 10, 140, 90, 17);
    row("Bevel1", {}, "GroupBox1", 0, 160, 110, 5);
    row("cb_Title", u"Заголовок"_s, "GroupBox1", 10, 165, 90, 17);
    row("GroupBox2", u" Номенклатуры "_s, "TFormPrint", 130, 10, 125, 296);
    row("lb_Spisok", {}, "GroupBox2", 2, 18, 121, 276);
    row("bb_Printer", u"&Принтер"_s, "TFormPrint", 20, 210, 90, 25);
    row("bb_File", u"&Файл"_s, "TFormPrint", 20, 245, 90, 25);
    row("bb_Close", u"&Выход"_s, "TFormPrint", 20, 280, 90, 25);
}

void PrintWindowTest::windowAndLayout() {
    QFETCH(QString, name);
    QCOMPARE(window_->windowTitle(), u"Печать подборки"_s);
    QCOMPARE(window_->size(), QSize(267, 318));
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    QVERIFY(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));

    auto* control = Find<QWidget>(window_, qPrintable(name));
    QTEST(control->parentWidget()->objectName(), "container");
    QTEST(control->geometry(), "geometry");
    QTEST(CaptionOf(control), "caption");
    if (auto* box = qobject_cast<QCheckBox*>(control))
        QVERIFY(box->isChecked());
    if (auto* button = qobject_cast<TBitBtn*>(control)) {
        QVERIFY(!button->isDefault() && !button->autoDefault());
        QCOMPARE(button->isEnabled(), name == u"bb_Close");
        QCOMPARE(button->CurrentGlyph().size(), QSize(16, 16));
    }
}

void PrintWindowTest::listAdapterDecodesCodePage1251() {
    TListBox list;
    TStrings* items = list.Items();
    QCOMPARE(items->Add("N-37"), 0);
    QCOMPARE(items->Add("N-37-4-\xC2-\xE0-4"), 1);
    QCOMPARE(list.Text(1), u"N-37-4-В-а-4"_s);
    QCOMPARE(list.Bytes(1), QByteArray("N-37-4-\xC2-\xE0-4"));
}

void PrintWindowTest::composition_data() {
    QTest::addColumn<QString>("ticks");  // cb_1000 ... cb_10, cb_Title
    QTest::addColumn<QList<QStringList>>("sources");
    QTest::addColumn<QStringList>("composed");

    const QList<QStringList> empty(7);
    QStringList allTitles;
    for (const char* title : {"1 : 1 000 000", "1 : 500 000", "1 : 200 000", "1 : 100 000",
                              "1 : 50 000", "1 : 25 000", "1 : 10 000"})
        allTitles << QString() << QString::fromLatin1(title) << QString();
    allTitles << QString() << u"end"_s;
    QTest::newRow("all ticked, every list empty: 23 lines") << "11111111" << empty << allTitles;
    QTest::newRow("titles only: 2 lines") << "00000001" << empty << QStringList{"", "end"};
    QTest::newRow("nothing ticked")
        << "00000000" << QList<QStringList>{{"N-37"}, {}, {}, {}, {}, {}, {"N-37-4-В-а-4"}}
        << QStringList{};

    const QList<QStringList> some = {{u"N-37"_s, u"O-36"_s},
                                     {u"N-37-А"_s},
                                     {u"N-37-XIV"_s},
                                     {u"N-37-4"_s},
                                     {u"N-37-4-В"_s},
                                     {u"N-37-4-В-а"_s},
                                     {u"N-37-4-В-а-4"_s, u"N-37-4-В-а-2"_s}};
    QTest::newRow("titles off") << "11011000" << some
                                << QStringList{u"N-37"_s, u"O-36"_s, u"N-37-А"_s, u"N-37-4"_s,
                                               u"N-37-4-В"_s};
    QTest::newRow("ticked empty scale keeps its title block")
        << "01000011" << QList<QStringList>{{"N-37"}, {}, {}, {}, {}, {}, {"N-37-4-В-а-4"}}
        << QStringList{"", "1 : 500 000", "", "", "1 : 10 000", "", u"N-37-4-В-а-4"_s, "", "end"};
    QTest::newRow("the worked example")
        << "10000011" << QList<QStringList>{{u"N-37"_s},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {u"N-37-4-В-а-4"_s, u"N-37-4-В-а-2"_s}}
        << QStringList{"",
                       "1 : 1 000 000",
                       "",
                       u"N-37"_s,
                       "",
                       "1 : 10 000",
                       "",
                       u"N-37-4-В-а-4"_s,
                       u"N-37-4-В-а-2"_s,
                       "",
                       "end"};
}

void PrintWindowTest::composition() {
    QFETCH(QString, ticks);
    QFETCH(QList<QStringList>, sources);
    for (int scale = 0; scale < 7; ++scale)
        for (const QString& entry : sources[scale])
            lists_[scale]->Items()->Add(Cp1251(entry));
    QStringList composed;
    Open([&] {
        SetTicks(ticks);
        composed = Composed();
    });
    QTEST(composed, "composed");
    // The titles are the tick boxes' captions.
    for (int scale = 0; scale < 7; ++scale) {
        const QString caption = Find<QCheckBox>(window_, Ticks[scale])->text();
        if (ticks[scale] == u'1' && ticks[7] == u'1')
            QVERIFY(composed.contains(caption));
    }
}

void PrintWindowTest::ticksLastAcrossShowings() {
    lists_[1]->Items()->Add("N-37-\xC0");
    lists_[6]->Items()->Add("N-37-4-\xC2-\xE0-4");
    QPoint movedTo;
    Open([&] {
        Click(Find<QCheckBox>(window_, "cb_500"));
        Click(Find<QCheckBox>(window_, "cb_Title"));
        QCOMPARE(Composed(), QStringList{u"N-37-4-В-а-4"_s});
        window_->move(window_->pos() + QPoint(30, 20));
        movedTo = window_->pos();
    });
    // The lists changed meanwhile: the next showing composes from them as
    // they are then, with the ticks as they were left.
    lists_[6]->Items()->Add("N-37-4-\xC2-\xE0-2");
    lists_[1]->Clear();
    Open([&] {
        QVERIFY(!Find<QCheckBox>(window_, "cb_500")->isChecked());
        QVERIFY(!Find<QCheckBox>(window_, "cb_Title")->isChecked());
        QVERIFY(Find<QCheckBox>(window_, "cb_1000")->isChecked());
        QCOMPARE(Composed(), (QStringList{u"N-37-4-В-а-4"_s, u"N-37-4-В-а-2"_s}));
        QCOMPARE(window_->pos(), movedTo);
    });
}

void PrintWindowTest::tabOrder() {
    // The two disabled buttons take no focus.
    const QStringList expected = {"cb_1000", "cb_500",   "cb_200",    "cb_100",   "cb_50",  "cb_25",
                                  "cb_10",   "cb_Title", "lb_Spisok", "bb_Close", "cb_1000"};
    QStringList visited;
    Open([&] {
        QApplication::setActiveWindow(window_);
        Find<QWidget>(window_, "cb_1000")->setFocus(Qt::TabFocusReason);
        visited << QApplication::focusWidget()->objectName();
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
    });
    QCOMPARE(visited, expected);
}

void PrintWindowTest::escAndEnterDoNotClose() {
    Open([&] {
        QApplication::setActiveWindow(window_);
        auto* tick = Find<QCheckBox>(window_, "cb_10");
        tick->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tick, Qt::Key_Escape);
        QTest::keyClick(tick, Qt::Key_Return);
        QVERIFY(window_->isVisible());
        QVERIFY(tick->isChecked());
        QTest::keyClick(window_, Qt::Key_Escape);
        QVERIFY(window_->isVisible());
        // Enter presses the focused button.
        auto* close = Find<QWidget>(window_, "bb_Close");
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key_Return);
        QVERIFY(!window_->isVisible());
    });
}

void PrintWindowTest::printFromTheMainWindowTakesTheSortedList() {
    TForm1 form;
    Form1 = &form;
    FormPrint = window_;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Click(Find<QCheckBox>(&form, "cb_A"));
    Click(Find<QCheckBox>(&form, "cb_B"));
    TypeInto(Find<TMaskEdit>(&form, "me_FA"), u"0554520"_s);
    TypeInto(Find<TMaskEdit>(&form, "me_LA"), u"0373703"_s);
    TypeInto(Find<TMaskEdit>(&form, "me_FB"), u"0541134"_s);
    TypeInto(Find<TMaskEdit>(&form, "me_LB"), u"0373704"_s);
    Click(Find<QWidget>(&form, "bb_Call"));
    Click(Find<QWidget>(&form, "bb_Sort"));
    const QStringList sorted = Entries(Find<TListBox>(&form, "lb_10"));
    QVERIFY(sorted.size() > 20);

    QStringList composed;
    bool mainBlocked = false;
    ModalAnswer answer([&](QWidget* modal) {
        mainBlocked = QApplication::activeModalWidget() == window_ && modal == window_;
        composed = Composed();
        Click(Find<QWidget>(window_, "bb_Close"));
    });
    Click(Find<QWidget>(&form, "bb_Print"));
    QVERIFY(answer.seen);
    QVERIFY(mainBlocked);
    const int block = composed.indexOf(u"1 : 10 000"_s);
    QCOMPARE(composed.mid(block + 2, sorted.size()), sorted);
    QCOMPARE(composed.first(3), (QStringList{"", "1 : 1 000 000", ""}));
    QCOMPARE(composed[3], u"N-37"_s);
    QCOMPARE(composed.last(), u"end"_s);

    Click(Find<QWidget>(&form, "bb_Clear"));
    FormPrint = nullptr;
    Form1 = nullptr;
}

void PrintWindowTest::fileBytes() {
    lists_[0]->Items()->Add("N-37");
    lists_[6]->Items()->Add("N-37-4-\xC2-\xE0-4");
    const QString name = dir_->filePath(u"sheets"_s);  // used as given: no suffix added
    TSaveDialog::SetRunner([&](QWidget*, QString& fileName) {
        fileName = name;
        return true;
    });
    Open([&] {
        SetTicks(u"10000011"_s);
        window_->bb_FileClick();
    });
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\r\n1 : 1 000 000\r\n\r\nN-37\r\n\r\n1 : 10 000\r\n\r\n"
                                        "N-37-4-\xC2-\xE0-4\r\n\r\nend\r\n"));

    // Replaced without asking; an empty list writes an empty file.
    Open([&] {
        SetTicks(u"00000000"_s);
        window_->bb_FileClick();
    });
    QCOMPARE(QFileInfo(name).size(), 0);
}

void PrintWindowTest::fileThroughTheStandardDialog() {
    const QString name = dir_->filePath(u"through-dialog.txt"_s);
    QFile old(name);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Open([&] {
        SetTicks(u"00000001"_s);
        ModalAnswer dialog([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            QVERIFY(files);
            QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
            QVERIFY(files->testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(files->defaultSuffix(), QString());
            QVERIFY(files->nameFilters().size() <= 1);
            files->selectFile(name);
            QMetaObject::invokeMethod(files, "accept");
        });
        Click(Find<QWidget>(window_, "bb_File"));  // disabled: does nothing
        QVERIFY(!dialog.seen);
        window_->bb_FileClick();
        QVERIFY(dialog.seen);
    });
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\r\nend\r\n"));
}

// The dialog opens in the folder a file was last saved in, with the date in
// the suggested name; the folder of the file written is kept for the next time.
void PrintWindowTest::fileDialogOpensInTheLastFolderWithADatedName() {
    QTemporaryDir earlier;
    RememberFolderOf(earlier.filePath(u"diagram.png"_s));
    const QString name = dir_->filePath(u"list.txt"_s);
    Open([&] {
        ModalAnswer dialog([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            QVERIFY(files);
            QCOMPARE(files->directory().absolutePath(), QDir(earlier.path()).absolutePath());
            QCOMPARE(QFileInfo(files->selectedFiles().value(0)).fileName(),
                     u"Подборка номенклатур "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) +
                         u".txt"_s);
            files->selectFile(name);
            QMetaObject::invokeMethod(files, "accept");
        });
        window_->bb_FileClick();
        QVERIFY(dialog.seen);
    });
    QVERIFY(QFileInfo::exists(name));
    QCOMPARE(LastFolder(), dir_->path());
}

void PrintWindowTest::cancelledDialogWritesNothing() {
    bool asked = false;
    TSaveDialog::SetRunner([&](QWidget*, QString&) {
        asked = true;
        return false;
    });
    Open([&] { window_->bb_FileClick(); });
    QVERIFY(asked);
    QVERIFY(QDir(dir_->path()).isEmpty());
}

void PrintWindowTest::fileThatCannotBeCreated() {
    const QString name = dir_->filePath(u"no-such-folder/sheets.txt"_s);
    TSaveDialog::SetRunner([&](QWidget*, QString& fileName) {
        fileName = name;
        return true;
    });
    Open([&] {
        const QStringList before = Composed();
        ModalAnswer box;
        RunCommand([&] { window_->bb_FileClick(); });  // as the button would run it
        QVERIFY(box.seen);
        QCOMPARE(box.text, u"Cannot create file "_s + QDir::toNativeSeparators(name));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(window_->isVisible());
        QCOMPARE(Composed(), before);
    });
    QVERIFY(!QFileInfo::exists(name));
}

void PrintWindowTest::failedWriteKeepsTheEarlierFile() {
    const QString name = dir_->filePath(u"kept.txt"_s);
    QFile old(name);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the earlier list\r\n");
    old.close();
    for (int i = 0; i < 50; ++i)
        lists_[6]->Items()->Add("N-37-4-\xC2-\xE0-4");
    TSaveDialog::SetRunner([&](QWidget*, QString& fileName) {
        fileName = name;
        return true;
    });

    // A file size limit makes every write past 64 bytes fail, as a full disk would.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    Open([&] {
        try {
            window_->bb_FileClick();
        } catch (const EWriteError& e) {
            message = QString::fromUtf8(e.what());
        }
    });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(message, u"Stream write error"_s);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the earlier list\r\n"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{u"kept.txt"_s});
}

QTEST_MAIN(PrintWindowTest)
#include "PrintWindowTest.moc"
