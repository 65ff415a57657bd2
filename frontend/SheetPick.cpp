// SheetPick: picks the topographic map sheets of a point or a segment.
// The sheet index library is bound by the loader before main runs.
#include "F_Main.h"
#include "F_Print.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    InstallRussianQtTranslation(application);

    TForm1 form1;
    Form1 = &form1;
    FormPrint = new TFormPrint(&form1);  // hidden until "Печать"; freed with the main window

    form1.show();
    return application.exec();
}
