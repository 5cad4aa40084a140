// Each file and folder choice opens where the user last chose with it, across runs, and the
// settings file keeps folders only.
#include "forms/ChooserFolders.h"

#include "FormsTestSupport.h"
#include "forms/QtUserDialogs.h"
#include "forms/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Runs a choice on screen and answers its dialog with act; returns the folder the dialog
// opened in.
QString FolderShownBy(const std::function<void()>& choose,
                      const std::function<void(QFileDialog&)>& act) {
    // shown stays empty if no file dialog ever appears.
    QString shown;
    QTimer poll;
    // choose() does not return until the dialog closes, so this timer fires inside the dialog's
    // own event loop and finds it as the active modal widget. It checks every 10 ms and stops at
    // the first match.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        // The folder is read before act runs, because act may move the dialog to another folder.
        shown = dialog->directory().absolutePath();
        act(*dialog);
        // A dialog that did not take the answer fails the test instead of waiting for ever.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
    poll.start(10);
    choose();
    return shown;
}

void Pick(QFileDialog& dialog, const QString& path) {
    dialog.selectFile(path);
    static_cast<QDialog&>(dialog).accept(); // as the dialog's own button does
}

class ChooserFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* folder : {"messages", "attachments", "received"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(folder)));
        // A real file in "messages" gives the input chooser something to pick. Its name is what
        // the settings test looks for and must not find.
        QFile message(Path("messages/to-anna-secret-plan.zip"));
        ASSERT_TRUE(message.open(QIODevice::WriteOnly));
        message.write("x");
        // Every test starts with no folder remembered.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Sealpost", "Sealpost")
            .remove("ChooserFolders");
    }
    QString Path(const QString& name) const { return root_.filePath(name); }

    QTemporaryDir root_;
    QWidget window_;
};

TEST_F(ChooserFoldersTest, EachChooserOpensInItsOwnLastFolderAcrossRuns) {
    const QString message = Path("messages/to-anna-secret-plan.zip");
    {
        // This object is destroyed at the closing brace. The second one below can then learn
        // folders only from the settings.
        QtUserDialogs dialogs(&window_);
        FolderShownBy([&] { dialogs.chooseOpenFile(Chooser::InputFile, "Input", "", true); },
                      [&](QFileDialog& d) { Pick(d, message); });
        FolderShownBy([&] { dialogs.chooseFolder(Chooser::FolderForAppendedFile, "Folder"); },
                      [&](QFileDialog& d) {
                          // For a folder choice, the folder the dialog shows when accepted is the
                          // answer, so the dialog is moved there first.
                          d.setDirectory(Path("received"));
                          static_cast<QDialog&>(d).accept();
                      });
    }
    // A new run: the choosers start from the settings alone.
    QtUserDialogs dialogs(&window_);
    const auto reject = [](QFileDialog& d) { d.reject(); };
    // The input file was picked in "messages", so the chooser reopens in the folder of that file
    // and not at the file itself.
    EXPECT_EQ(FolderShownBy([&] { dialogs.chooseOpenFile(Chooser::InputFile, "Input", "", true); },
                            reject),
              Path("messages"));
    EXPECT_EQ(
        FolderShownBy([&] { dialogs.chooseFolder(Chooser::FolderForAppendedFile, "F"); }, reject),
        Path("received"));
    // Another row keeps its own place: not the one the input file was chosen in.
    EXPECT_NE(FolderShownBy(
                  [&] {
                      // The output row was never chosen, so it must not take the folder that the
                      // input row remembered.
                      dialogs.chooseSaveFile(Chooser::OutputFile, "Output", "",
                                             ReplaceQuestion::ByCaller);
                  },
                  reject),
              Path("messages"));
    // A cancelled choice keeps the folder it had.
    EXPECT_EQ(ChooserFolders().folderFor(Chooser::InputFile), Path("messages"));
}

TEST_F(ChooserFoldersTest, TheSettingsFileKeepsNoFileName) {
    QtUserDialogs dialogs(&window_);
    FolderShownBy([&] { dialogs.chooseOpenFile(Chooser::FileToAppend, "Append", "", true); },
                  [&](QFileDialog& d) { Pick(d, Path("messages/to-anna-secret-plan.zip")); });
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Sealpost", "Sealpost");
    // sync writes any pending settings to disk, so the raw file read below holds them.
    settings.sync();
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
    const QByteArray content = file.readAll();
    // The folder must be in the file, while neither the file's name nor its ".zip" extension may
    // appear.
    EXPECT_TRUE(content.contains(Path("messages").toUtf8())) << content.toStdString();
    EXPECT_FALSE(content.contains("to-anna")) << content.toStdString();
    EXPECT_FALSE(content.contains(".zip")) << content.toStdString();
}

TEST_F(ChooserFoldersTest, TheWindowAsksEachRowWithItsOwnChooser) {
    ScriptedDialogs dialogs;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    MainWindowSetup setup;
    setup.dialogs = &dialogs;
    setup.tempBase = temp.path();
    frmMain window(setup);
    ASSERT_TRUE(window.Form_Load());
    window.model().txbText.text = QStringLiteral("text");
    window.ShowModel();
    // Each case is a mode, the control to press in it, and the chooser row that control must ask
    // for.
    const struct {
        const char* mode;
        const char* button;
        Chooser chooser;
    } cases[] = {
        {"optEncrypt", "cmdSpecifyFile_0", Chooser::FileToAppend},
        {"optEncrypt", "cmdSpecifyFile_1", Chooser::OutputFile},
        {"optEncrypt", "cmdLoadSaveTextbox_0", Chooser::LoadText},
        {"optEncrypt", "cmdLoadSaveTextbox_1", Chooser::SaveText},
        {"optDecrypt", "cmdSpecifyFile_0", Chooser::InputFile},
        {"optDecrypt", "txbFile_1", Chooser::FolderForAppendedFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ClickControl(window, c.mode);
        dialogs.clearCalls();
        // One empty choice is queued, so the single expected dialog call is answered as cancelled.
        dialogs.queueChoice(QString()); // cancelled
        // txbFile_1 is a text field, which ClickControl cannot find because it looks only for
        // buttons, so its click handler is called directly.
        if (QLatin1String(c.button) == QLatin1String("txbFile_1"))
            window.txbFile_Click(1);
        else
            ClickControl(window, c.button);
        // Exactly one dialog call per control, which also shows that no control asks twice.
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls().front().chooser, c.chooser);
    }
}

} // namespace
