// sealpost: the desktop program. Its main window is the program: it lives as long as the
// window does.
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(frmMain::ProductName));
    QApplication::setApplicationVersion(frmMain::VersionText());

    frmMain window;
    // Without its program text the program cannot speak to the user: the loader's message has
    // been shown, and the program ends.
    if (!window.Form_Load()) return 1;
    return QApplication::exec();
}
