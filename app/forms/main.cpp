// sealpost: the desktop program. Its main window is the program: it lives as long as the
// window does. "sealpost FILE" opens it with a received message ready to decrypt.
#include "bindings/SharedLibrary.h"
#include "bindings/Utilpack.h"
#include "forms/frmMain.h"
#include "secret/ProcessGuard.h"
#include "text/LanguageChoice.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"
#include "window/StartArguments.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Before there is a window, what is said goes to standard error. The program text is read
// once for it; a failure to read it is kept, to be said in its place.
class StartText : private UserDialogs {
  public:
    StartText() : utilpack_(ProgramFolder()), text_(utilpack_) {
        loaded_ = text_.LoadProgramText(ProgramFolder(), frmMain::ProgramTextFileName(), *this);
        // In the language the window would speak.
        text_.SetLanguageIndex(StartupLanguage(QProcessEnvironment::systemEnvironment()));
    }
    // message in the program's words, or why there are none.
    QString operator()(const std::function<QString(const ProgramText&)>& message) const {
        return (loaded_ ? message(text_) : loaderMessage_) + QLatin1Char('\n');
    }

  private:
    MsgAnswer showMessage(const MessageRequest& request) override {
        loaderMessage_ = request.text;
        return MsgAnswer::Ok;
    }
    QString chooseOpenFile(Chooser, const QString&, const QString&, bool) override { return {}; }
    QString chooseSaveFile(Chooser, const QString&, const QString&, ReplaceQuestion) override {
        return {};
    }
    QString chooseFolder(Chooser, const QString&) override { return {}; }

    Utilpack utilpack_;
    ProgramText text_;
    bool loaded_ = false;
    QString loaderMessage_;
};

int SayAndRefuse(const QString& message) {
    std::fputs(message.toUtf8().constData(), stderr);
    return kStartUsageStatus;
}

// The toolkit ends the process (abort, "Reinstalling the application may fix this problem")
// when the display that was named cannot be reached: said in the program's words instead.
QByteArray g_noDisplayText;
QtMessageHandler g_toolkitHandler = nullptr;

void OnToolkitMessageAtStart(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (type != QtFatalMsg) {
        if (g_toolkitHandler != nullptr) g_toolkitHandler(type, context, message);
        return;
    }
    std::fputs(g_noDisplayText.constData(), stderr);
    std::_Exit(kStartUsageStatus);
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything holds a key: no core file, no other process reading this one's memory.
    (void)HardenProcess();
    // Noted from here on; the window quits on them once it runs.
    const int quitSignals = InstallQuitSignalHandlers();

    // The command line is read before the toolkit could take options out of it for itself.
    QStringList words;
    for (int i = 1; i < argc; ++i) words.append(QFile::decodeName(argv[i]));
    const StartArguments start = ReadStartArguments(words);
    const StartText text;
    if (start.refusal != StartRefusal::None)
        return SayAndRefuse(text([&](const ProgramText& t) { return StartRefusalText(start, t); }));
    const auto noDisplay = [](const ProgramText& t) {
        return t.GetProgramText(Entry::kStartNoDisplay);
    };
    if (!DisplayNamed(QProcessEnvironment::systemEnvironment()))
        return SayAndRefuse(text(noDisplay));

    // The toolkit gets the program's name alone: no option reaches it from the command line.
    int toolkitArgc = 1;
    g_noDisplayText = text(noDisplay).toUtf8();
    g_toolkitHandler = qInstallMessageHandler(OnToolkitMessageAtStart);
    QApplication application(toolkitArgc, argv);
    qInstallMessageHandler(g_toolkitHandler);
    QApplication::setApplicationName(QString::fromLatin1(frmMain::ProductName));
    QApplication::setApplicationVersion(frmMain::VersionText());
    // The menu entry's name and icon, so that the desktop shows the window as Sealpost's.
    QGuiApplication::setDesktopFileName(QStringLiteral("sealpost"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("sealpost")));

    frmMain window;
    // Without its program text the program cannot speak to the user: the loader's message has
    // been shown, and the program ends.
    if (!window.Form_Load()) return 1;
    if (!start.receivedFile.isEmpty()) window.OpenReceivedFile(start.receivedFile);
    window.QuitOnSignals(quitSignals);
    const int status = QApplication::exec();
    // Ended by a signal: as the shell reports a process the signal ended, 128 + its number.
    return QuitSignal() != 0 ? 128 + QuitSignal() : status;
}
