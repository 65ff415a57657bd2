// The map window's answer to a file, for the table of cases every front end
// answers (tests/agreement): opens FILE in the map window, as "Открыть…"
// does, and writes the chosen sheets of each scale asked, a line each:
// "DENOMINATOR<TAB>NAME", southern sheets with their mark. A file the window
// refuses is said on standard error, exit status 1.
//
//   QT_QPA_PLATFORM=offscreen sheetpick_map_answers [--issued] FILE DENOMINATOR...

#include <QApplication>
#include <QCheckBox>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "F_Diagram.h"
#include "SheetGrid.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool issued = args.removeAll(QStringLiteral("--issued")) > 0;
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: sheetpick_map_answers [--issued] FILE DENOMINATOR...\n");
        return 2;
    }
    F_Diagram window;
    window.findChild<QCheckBox*>(QStringLiteral("ch_Issued"))->setChecked(issued);
    window.findChild<QCheckBox*>(QStringLiteral("ch_SouthMark"))->setChecked(true);
    try {
        window.OpenFile(args.front());
        for (const QString& asked : args.mid(1)) {
            int scale = 0;
            while (scale < sheetpick::SheetScaleCount &&
                   sheetpick::Scales[scale].Denominator != asked.toInt())
                ++scale;
            if (scale == sheetpick::SheetScaleCount) {
                std::fprintf(stderr, "not a scale: %s\n", qPrintable(asked));
                return 2;
            }
            window.SetScale(scale);
            for (const QString& name : window.Diagram().ChosenNames())
                std::printf("%s\t%s\n", qPrintable(asked), name.toUtf8().constData());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
