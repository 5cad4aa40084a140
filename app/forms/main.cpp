// sealpost: the desktop program. Its main window is the program: it lives as long as the
// window does.
#include "ProcessGuard.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before anything holds a key: no core file, no other process reading this one's memory.
    (void)HardenProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(frmMain::ProductName));
    QApplication::setApplicationVersion(frmMain::VersionText());

    frmMain window;
    // Without its program text the program cannot speak to the user: the loader's message has
    // been shown, and the program ends.
    if (!window.Form_Load()) return 1;
    return QApplication::exec();
}
