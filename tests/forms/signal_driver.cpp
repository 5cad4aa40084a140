// The main window as a process of its own, for signals that come in the middle of an operation:
// it encrypts the largest message again and again, as pressing the encrypt button does, until a
// signal asks it to quit, and quits on SIGTERM, SIGHUP and SIGINT as the program does.
//   signal_driver FILE-TO-APPEND OUTPUT-FILE
#include "forms/frmMain.h"
#include "secret/ProcessGuard.h"
#include "text/UserDialogs.h"

#include <QApplication>
#include <QTimer>

namespace {

// Every question answered Yes (replace the output), every message taken as read.
class YesDialogs : public UserDialogs {
  public:
    MsgAnswer showMessage(const MessageRequest& request) override {
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    QString chooseOpenFile(Chooser, const QString&, const QString&, bool) override { return {}; }
    QString chooseSaveFile(Chooser, const QString&, const QString&, ReplaceQuestion) override {
        return {};
    }
    QString chooseFolder(Chooser, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    const int quitSignals = InstallQuitSignalHandlers();
    QApplication application(argc, argv);
    YesDialogs dialogs;
    MainWindowSetup setup;
    setup.dialogs = &dialogs;
    frmMain window(setup);
    if (!window.Form_Load()) return 1;
    window.QuitOnSignals(quitSignals);

    MainWindowModel& model = window.model();
    model.key = QStringLiteral("correct horse battery staple");
    model.txbQuickKey.text = model.key;
    model.txbText.text = QString(61440, QLatin1Char('x'));
    model.txbFile[0].text = QString::fromLocal8Bit(argv[1]);
    model.txbFile[1].text = QString::fromLocal8Bit(argv[2]);
    window.ShowModel();
    QTimer::singleShot(0, &window, [&window] {
        while (QuitSignal() == 0) window.cmdEncryptMessage_Click();
    });
    const int status = QApplication::exec();
    return QuitSignal() != 0 ? 128 + QuitSignal() : status;
}
