// Takes pictures of the program's windows in the states a user meets them, for the README and
// for looking at the windows after a change:
//   sealpost_screenshots OUTPUT-FOLDER
// It runs the real windows on the offscreen platform: the main window with a message ready to
// encrypt, after a decryption, the key dialog (typed, generated and weak keys), the randomness
// window, the help viewer and the large textbox; and the byte-pair plot of a short message, of
// 2 MB of English text and of 2 MB of random bytes.
#include "forms/BytePairPlot.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmLargeTextbox.h"
#include "forms/frmMain.h"
#include "forms/frmRandomnessGraphic.h"
#include "forms/frmView.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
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
    QString chooseOpenFile(Chooser, const QString&, const QString&, bool) override {
        return Next();
    }
    QString chooseSaveFile(Chooser, const QString&, const QString&, ReplaceQuestion) override {
        return Next();
    }
    QString chooseFolder(Chooser, const QString&) override { return Next(); }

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

// 2 MB of English: the licence texts every Debian system carries, repeated; the help file
// where they are missing.
QByteArray EnglishText(const QString& helpFile) {
    constexpr qsizetype kSize = 2'000'000;
    QByteArray english;
    const QDir licences(QStringLiteral("/usr/share/common-licenses"));
    for (const QString& name : licences.entryList(QDir::Files, QDir::Name)) {
        QFile file(licences.filePath(name));
        if (file.open(QIODevice::ReadOnly)) english += file.readAll();
    }
    if (english.isEmpty()) {
        QFile help(helpFile);
        if (help.open(QIODevice::ReadOnly)) english = help.readAll();
    }
    if (english.isEmpty()) return english;
    return english.repeated(int(kSize / english.size()) + 1).left(kSize);
}

// The plot of data as the randomness window draws it, at twice its size.
void SavePlot(const QByteArray& data, const QString& path) {
    BytePairPlot plot;
    plot.PlotRandomness(data);
    const int side = 2 * BytePairPlot::kSide;
    if (!plot.image().scaled(side, side).save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

void SavePlots(const QDir& out, const QString& programFolder) {
    SavePlot("Dear Anna, the minutes of Tuesday's meeting are attached. Please check the figures "
             "on page 3 before we send them on. Best regards, Jonas",
             out.filePath(QStringLiteral("plot-short-message.png")));
    SavePlot(EnglishText(programFolder + QStringLiteral("/slp_help.txt")),
             out.filePath(QStringLiteral("plot-english-2mb.png")));
    QByteArray random(2'000'000, Qt::Uninitialized);
    QRandomGenerator(20261213).fillRange(reinterpret_cast<quint32*>(random.data()),
                                         random.size() / 4);
    SavePlot(random, out.filePath(QStringLiteral("plot-random-2mb.png")));
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pictures start in English and pick their languages in settings of their own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    qputenv("LANGUAGE", "en");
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

    // The main window, encrypting, and the key dialog in each language.
    window.optEncrypt_Click();
    for (const LanguageInfo& language : kLanguages) {
        window.cboLanguage->setCurrentIndex(language.index);
        window.Clock_Timer();
        const QString code = QString::fromLatin1(language.code);
        Save(window, out.filePath(QStringLiteral("sealpost-%1.png").arg(code)));
        QTimer::singleShot(0, [&window, &out, &key, code] {
            window.keyDialog().txbKey->setText(key);
            window.keyDialog().txbKey_Change();
            Save(window.keyDialog(), out.filePath(QStringLiteral("key-dialog-%1.png").arg(code)));
            window.keyDialog().cmdNo_Click();
        });
        window.cmdQuickKey_Click();
    }
    window.close();

    SavePlots(out, setup.programFolder);
    return 0;
}
