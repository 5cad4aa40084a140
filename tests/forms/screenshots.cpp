// Takes pictures of the program's windows in the states a user meets them, for the README and
// for looking at the windows after a change:
//   sealpost_screenshots OUTPUT-FOLDER
// It runs the real windows on the offscreen platform: the main window with a message ready to
// encrypt, after a decryption, the key dialog (typed, generated and weak keys), the randomness
// window, the help viewer and the large textbox.
#include "TextEntries.h"
#include "UserDialogs.h"
#include "frmKeyboardWithDisplay.h"
#include "frmLargeTextbox.h"
#include "frmMain.h"
#include "frmRandomnessGraphic.h"
#include "frmView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>

namespace {

// Answers every question with Yes and every choice from a queue; messages are only printed.
class AnsweringDialogs : public UserDialogs {
  public:
    std::deque<QString> choices;

    MsgAnswer showMessage(const MessageRequest& request) override {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(request.title), qPrintable(request.text));
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    QString chooseOpenFile(const QString&, const QString&, bool) override { return Next(); }
    QString chooseSaveFile(const QString&, const QString&, ReplaceQuestion) override {
        return Next();
    }
    QString chooseFolder(const QString&) override { return Next(); }

  private:
    QString Next() {
        if (choices.empty()) return QString();
        QString next = choices.front();
        choices.pop_front();
        return next;
    }
};

void Save(QWidget& widget, const QString& path) {
    QApplication::processEvents();
    if (!widget.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sealpost_screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;
    if (!out.exists() || !work.isValid()) return 1;

    AnsweringDialogs dialogs;
    MainWindowSetup setup;
    setup.dialogs = &dialogs;
    setup.tempBase = work.path();
    frmMain window(setup);
    if (!window.Form_Load()) return 1;

    // The key dialog with a generated key, as the user reads it out to the receiver.
    QTimer::singleShot(0, [&window, &out] {
        window.keyDialog().cmdGenerate_Click();
        Save(window.keyDialog(), out.filePath(QStringLiteral("key-dialog-generated.png")));
        // And a key typed by someone in a hurry, which the dialog warns about.
        window.keyDialog().txbKey->setText(QStringLiteral("password password"));
        Save(window.keyDialog(), out.filePath(QStringLiteral("key-dialog-weak.png")));
        window.keyDialog().cmdNo_Click();
    });
    window.cmdQuickKey_Click();

    const QString key = QStringLiteral("Quiet harbour at seven, bring the blue map");
    QTimer::singleShot(0, [&window, &key, &out] {
        window.keyDialog().txbKey->setText(key);
        window.keyDialog().txbKey_Change();
        Save(window.keyDialog(), out.filePath(QStringLiteral("key-dialog.png")));
        window.keyDialog().cmdYes_Click();
    });
    window.cmdQuickKey_Click();

    window.txbText->setPlainText(QStringLiteral(
        "Dear Anna,\n\nthe minutes of Tuesday's meeting are attached. Please check the figures "
        "on page 3 before we send them on.\n\nBest regards,\nJonas"));
    const QString attachment = work.filePath(QStringLiteral("minutes.pdf"));
    WriteFile(attachment, QByteArray("%PDF-1.4 minutes of the meeting ").repeated(2000));
    const QString output = work.filePath(QStringLiteral("message-to-anna.zip"));
    dialogs.choices = {attachment, output};
    window.cmdSpecifyFile_Click(0);
    window.cmdSpecifyFile_Click(1);
    window.Clock_Timer();
    Save(window, out.filePath(QStringLiteral("sealpost.png")));

    window.cmdEncryptMessage_Click();
    window.randomnessWindow().ShowReport();
    window.randomnessWindow().adjustSize();
    Save(window.randomnessWindow(), out.filePath(QStringLiteral("randomness.png")));

    window.optDecrypt_Click();
    const QString received = work.filePath(QStringLiteral("received"));
    QDir(work.path()).mkdir(QStringLiteral("received"));
    dialogs.choices = {output, received};
    window.cmdSpecifyFile_Click(0);
    window.cmdDecryptMessage_Click();
    window.Clock_Timer();
    Save(window, out.filePath(QStringLiteral("decrypted.png")));

    window.cmdHelp_Click();
    window.helpViewer().Form_Activate();
    Save(window.helpViewer(), out.filePath(QStringLiteral("help.png")));

    QTimer::singleShot(0, [&window, &out] {
        frmLargeTextbox& large = window.largeTextbox();
        Save(large, out.filePath(QStringLiteral("large-textbox.png")));
        large.cmdCancel_Click();
    });
    window.cmdEnlargeTextbox_Click();
    window.close();
    return 0;
}
