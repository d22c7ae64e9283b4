// The window program.
#include <QApplication>

#include "form1.h"
#include "look.h"
#include "qt_german.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    raumsonde::LoadGermanQtTexts(app);
    raumsonde::ApplyLook(app);
    raumsonde::TForm1 Form1;
    Form1.showMaximized();
    return app.exec();
}
