// sealpost: the desktop program. Its main window is the program: it lives as long as the
// window does. "sealpost FILE" opens it with a received message ready to decrypt.
#include "Language.h"
#include "ProcessGuard.h"
#include "QtUserDialogs.h"
#include "StartArguments.h"
#include "frmMain.h"
#include "outside/SharedLibrary.h"
#include "outside/Utilpack.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

namespace {

// Says on standard error why the command line was refused, in the program text's words.
int RefuseCommandLine(const StartArguments& start) {
    Utilpack utilpack(ProgramFolder());
    ProgramText text(utilpack);
    QtUserDialogs dialogs(nullptr);
    if (text.LoadProgramText(ProgramFolder(), frmMain::ProgramTextFileName(), dialogs)) {
        text.SetLanguageIndex(ProgramText::kEnglish);
        std::fputs((StartRefusalText(start, text) + QLatin1Char('\n')).toUtf8().constData(),
                   stderr);
    }
    return kStartUsageStatus;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything holds a key: no core file, no other process reading this one's memory.
    (void)HardenProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(frmMain::ProductName));
    QApplication::setApplicationVersion(frmMain::VersionText());
    // The menu entry's name and icon, so that the desktop shows the window as Sealpost's.
    QGuiApplication::setDesktopFileName(QStringLiteral("sealpost"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("sealpost")));

    // The toolkit has taken its own options (-platform and the like) out of the list.
    const StartArguments start = ReadStartArguments(QApplication::arguments().mid(1));
    if (start.refusal != StartRefusal::None) return RefuseCommandLine(start);

    frmMain window;
    // Without its program text the program cannot speak to the user: the loader's message has
    // been shown, and the program ends.
    if (!window.Form_Load()) return 1;
    if (!start.receivedFile.isEmpty()) window.OpenReceivedFile(start.receivedFile);
    return QApplication::exec();
}
