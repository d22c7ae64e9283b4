// The window program.
#include <QApplication>

#include "form1.h"
#include "look.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    raumsonde::ApplyLook(app);
    raumsonde::TForm1 Form1;
    Form1.showMaximized();
    return app.exec();
}
