// The main window as a user drives it: real widgets on the offscreen platform, found by their
// names, the real libraries and program text, and scripted answers to every question.
#include "FormsTestSupport.h"
#include "TextEntries.h"
#include "frmKeyboardWithDisplay.h"
#include "frmMain.h"
#include "frmRandomnessGraphic.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr const char* kKey = "Quiet harbour at seven, bring the blue map";

QString Text(int entry) {
    return EnglishText().GetProgramText(entry);
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* folder : {"work", "temp", "received"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(folder)));
        QGuiApplication::clipboard()->clear();
    }

    frmMain& Start(MainWindowSetup setup = {}) {
        setup.dialogs = &dialogs_;
        if (setup.tempBase.isEmpty()) setup.tempBase = Path(QStringLiteral("temp"));
        window_ = std::make_unique<frmMain>(setup);
        EXPECT_TRUE(window_->Form_Load());
        return *window_;
    }

    QString Path(const QString& name) const { return root_.filePath(name); }

    template <class Widget> Widget* Find(const char* name) const {
        auto* widget = window_->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(const char* name) const {
        QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton);
    }

    // Sets the key through the key dialog, as a user types and confirms it.
    void SetKey(const QString& key) {
        QTimer::singleShot(0, [this, key] {
            frmKeyboardWithDisplay& dialog = window_->keyDialog();
            QTest::keyClicks(dialog.txbKey, key);
            QTest::mouseClick(dialog.cmdYes, Qt::LeftButton);
        });
        Click("cmdQuickKey");
    }

    static void WriteFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmMain> window_;
};

TEST_F(MainWindowTest, StartsInEncryptModeWithCaptionsAndNoKey) {
    frmMain& w = Start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Sealpost 3.0"));
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_TRUE(Find<QRadioButton>("optEncrypt")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("optEncrypt")->font().bold());
    EXPECT_FALSE(Find<QRadioButton>("optDecrypt")->font().bold());
    EXPECT_TRUE(Find<QPushButton>("cmdEncryptMessage")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("cmdDecryptMessage")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("cmdViewCiphertext")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("txbQuickKey")->text().isEmpty());
    EXPECT_TRUE(Find<QLabel>("lblNoKeySpecified")->isVisible());
    EXPECT_FALSE(Find<QPushButton>("cmdHideShowQuickKey")->isVisible());
    EXPECT_FALSE(Find<QPushButton>("cmdClearQuickKey")->isVisible());
    EXPECT_TRUE(w.model().blnStartupCompleted);
    EXPECT_TRUE(dialogs_.calls().empty());

    struct Caption {
        const char* control;
        int entry;
    };
    for (const Caption c :
         {Caption{"optEncrypt", Entry::kEncryptOption},
          Caption{"optDecrypt", Entry::kDecryptOption}, Caption{"cmdQuickKey", Entry::kSetKey},
          Caption{"cmdLoadSaveTextbox_0", Entry::kLoadTextbox},
          Caption{"cmdLoadSaveTextbox_1", Entry::kSaveTextbox},
          Caption{"cmdClearTextbox", Entry::kClear},
          Caption{"cmdEnlargeTextbox", Entry::kEnlargeTextbox},
          Caption{"cmdViewCiphertext", Entry::kViewRandomness},
          Caption{"cmdSpecifyFile_0", Entry::kFileToAppend},
          Caption{"cmdSpecifyFile_1", Entry::kOutputFile},
          Caption{"cmdEncryptMessage", Entry::kEncryptButton},
          Caption{"cmdDecryptMessage", Entry::kDecryptButton}, Caption{"cmdHelp", Entry::kHelp},
          Caption{"cmdQuit", Entry::kQuit}})
        EXPECT_EQ(Find<QAbstractButton>(c.control)->text(), Text(c.entry)) << c.control;
    EXPECT_EQ(Find<QLabel>("lblNoKeySpecified")->text(), Text(Entry::kNoKeySpecified));
    // An empty textbox counts 0; an empty clipboard has its own text.
    EXPECT_EQ(Find<QLabel>("lblTextbox")->text(),
              Text(Entry::kTextboxChars).replace(QLatin1Char('2'), QLatin1String("0")));
    EXPECT_EQ(Find<QLabel>("lblClipboard")->text(), Text(Entry::kClipboardEmpty));
    // Every control can be found by name and read out by a screen reader.
    for (QWidget* child : w.findChildren<QWidget*>()) {
        const QString name = child->objectName();
        if (child->isWindow() || name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        EXPECT_FALSE(child->accessibleName().isEmpty()) << name.toStdString();
    }
}

TEST_F(MainWindowTest, MissingProgramTextStopsWithTheLoaderMessage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* library : {"libutilpack.so", "libtumbler.so", "libsqueeze.so",
                                "libdigestlib.so", "libutilpack20.so"})
        ASSERT_TRUE(QFile::copy(TestProgramFolder() + QLatin1Char('/') + QLatin1String(library),
                                folder.filePath(QLatin1String(library))));
    MainWindowSetup setup;
    setup.programFolder = folder.path();
    setup.dialogs = &dialogs_;
    setup.tempBase = Path(QStringLiteral("temp"));
    frmMain w(setup);
    EXPECT_FALSE(w.Form_Load());
    const std::vector<MessageRequest> shown = dialogs_.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(shown[0].title.isEmpty());
    EXPECT_TRUE(shown[0].text.contains(folder.filePath(QStringLiteral("slp.dat"))));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, MessageAndFileGoOutAndComeBackThroughTheWindow) {
    frmMain& w = Start();
    const QString typed = QStringLiteral("Meet me at the old mill.\n");
    const QString pasted = QStringLiteral("Bring the papers: é ü €.");
    const QString message = typed + pasted;
    const QByteArray attachment = QByteArray("report\x00\x01\x02 binary", 17).repeated(300);
    WriteFile(Path(QStringLiteral("work/report.bin")), attachment);
    const QString output = Path(QStringLiteral("work/message.zip"));

    SetKey(QString::fromLatin1(kKey));
    EXPECT_EQ(w.model().strQuickKey, QString::fromLatin1(kKey));
    EXPECT_TRUE(Find<QPushButton>("cmdHideShowQuickKey")->isVisible());
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), typed.trimmed());
    QTest::keyClick(Find<QPlainTextEdit>("txbText"), Qt::Key_Return);
    Find<QPlainTextEdit>("txbText")->insertPlainText(pasted);
    dialogs_.queueChoice(Path(QStringLiteral("work/report.bin")));
    Click("cmdSpecifyFile_0");
    dialogs_.queueChoice(output);
    Click("cmdSpecifyFile_1");
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), output);
    Click("cmdEncryptMessage");

    ASSERT_TRUE(QFile::exists(output));
    EXPECT_EQ(dialogs_.messageTexts().last().left(20), Text(Entry::kEncryptedWithFile).left(20));
    EXPECT_TRUE(Find<QPushButton>("cmdViewCiphertext")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("txbQuickKey")->text(), QString::fromLatin1(kKey));
    // The randomness window holds both panels, ready to be opened.
    EXPECT_TRUE(w.randomnessWindow().lblRandomness[1]->text().startsWith(Text(Entry::kRandomness)));

    Click("optDecrypt");
    EXPECT_TRUE(Find<QLineEdit>("txbFile_0")->text().isEmpty());
    EXPECT_TRUE(Find<QPlainTextEdit>("txbText")->isReadOnly());
    dialogs_.queueChoice(output);
    Click("cmdSpecifyFile_0");
    dialogs_.queueChoice(Path(QStringLiteral("received")));
    Click("cmdDecryptMessage");

    EXPECT_EQ(Find<QPlainTextEdit>("txbText")->toPlainText(), message);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("received/report.bin"))), attachment);
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QStringLiteral("received/report.bin")));
    EXPECT_TRUE(Find<QLabel>("lblAppendedFile")->isVisible());
    EXPECT_EQ(dialogs_.messageTexts().last().left(20), Text(Entry::kDecryptedWithFile).left(20));
    EXPECT_FALSE(Find<QPushButton>("cmdEncryptMessage")->isEnabled());
}

TEST_F(MainWindowTest, EachModeKeepsItsOwnFileNames) {
    Start();
    WriteFile(Path(QStringLiteral("work/append.txt")), "attached");
    dialogs_.queueChoice(Path(QStringLiteral("work/append.txt")));
    Click("cmdSpecifyFile_0");
    dialogs_.queueChoice(Path(QStringLiteral("work/out.zip")));
    Click("cmdSpecifyFile_1");

    Click("optDecrypt");
    EXPECT_TRUE(Find<QLineEdit>("txbFile_0")->text().isEmpty());
    EXPECT_TRUE(Find<QLineEdit>("txbFile_1")->text().isEmpty());
    EXPECT_EQ(Find<QPushButton>("cmdSpecifyFile_0")->text(), Text(Entry::kInputFile));
    dialogs_.queueChoice(Path(QStringLiteral("work/in.zip")));
    Click("cmdSpecifyFile_0");

    Click("optEncrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), Path(QStringLiteral("work/append.txt")));
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QStringLiteral("work/out.zip")));
    EXPECT_TRUE(Find<QPushButton>("cmdSpecifyFile_1")->isVisible());

    // Clearing row 0 in decrypt mode leaves the file to append alone.
    Click("optDecrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), Path(QStringLiteral("work/in.zip")));
    Click("cmdClearFile_0");
    Click("optEncrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), Path(QStringLiteral("work/append.txt")));
}

TEST_F(MainWindowTest, KeyAreaHidesShowsAndClearsOnlyWhenAsked) {
    frmMain& w = Start();
    SetKey(QString::fromLatin1(kKey));
    Click("cmdHideShowQuickKey");
    EXPECT_TRUE(Find<QLineEdit>("txbQuickKey")->text().isEmpty());
    EXPECT_EQ(Find<QPushButton>("cmdHideShowQuickKey")->text(), Text(Entry::kShowKey));

    // Opening the dialog and closing it leaves the key hidden and unchanged.
    QTimer::singleShot(0, [&w] { w.keyDialog().cmdCancel->click(); });
    Click("cmdQuickKey");
    EXPECT_TRUE(Find<QLineEdit>("txbQuickKey")->text().isEmpty());
    EXPECT_EQ(w.model().strQuickKey, QString::fromLatin1(kKey));

    // Clearing asks first; No keeps the key, now shown.
    dialogs_.queueAnswer(MsgAnswer::No);
    Click("cmdClearQuickKey");
    EXPECT_EQ(dialogs_.calls().back().message.question, Question::ClearKey);
    EXPECT_EQ(Find<QLineEdit>("txbQuickKey")->text(), QString::fromLatin1(kKey));
    EXPECT_EQ(w.model().strQuickKey, QString::fromLatin1(kKey));

    dialogs_.queueAnswer(MsgAnswer::Yes);
    Click("cmdClearQuickKey");
    EXPECT_TRUE(w.model().strQuickKey.isEmpty());
    EXPECT_TRUE(Find<QLabel>("lblNoKeySpecified")->isVisible());
    EXPECT_TRUE(Find<QPushButton>("cmdEncryptMessage")->toolTip().isEmpty());
}

TEST_F(MainWindowTest, StatusLabelsCountTheTextboxAndTheClipboard) {
    frmMain& w = Start();
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), QStringLiteral("x"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1234567"));
    w.Clock_Timer();
    EXPECT_EQ(Find<QLabel>("lblTextbox")->text(), Text(Entry::kTextboxOneChar));
    EXPECT_EQ(Find<QLabel>("lblClipboard")->text(),
              Text(Entry::kClipboardChars).replace(QLatin1Char('2'), QLatin1String("7")));
    EXPECT_TRUE(Find<QPushButton>("cmdClearTextbox")->isEnabled());
    Click("cmdClearTextbox");
    w.Clock_Timer();
    EXPECT_FALSE(Find<QPushButton>("cmdClearTextbox")->isEnabled());
    EXPECT_EQ(Find<QPlainTextEdit>("txbText")->toolTip(), Text(Entry::kTextboxTip));
}

TEST_F(MainWindowTest, EncryptOptionIsIgnoredWhileAnOperationRuns) {
    frmMain& w = Start();
    Click("optDecrypt");
    // While a run is under way the key box is the red status line.
    w.model().quickKeyStyle = {true, true, true};
    Click("optEncrypt");
    EXPECT_FALSE(w.model().blnEncrypt);
    EXPECT_TRUE(Find<QRadioButton>("optDecrypt")->isChecked());
}

TEST_F(MainWindowTest, QuitAndTitleBarCloseBlankTheKeyAndRemoveTheTemporaryFolder) {
    WriteFile(Path(QStringLiteral("work/not-a-message.zip")), "just some bytes, no message");
    for (const char* how : {"cmdQuit", "title bar"}) {
        SCOPED_TRACE(how);
        frmMain& w = Start();
        SetKey(QString::fromLatin1(kKey));
        // A stopped decryption leaves its temporary folder for the clean-up at the end.
        Click("optDecrypt");
        dialogs_.queueChoice(Path(QStringLiteral("work/not-a-message.zip")));
        Click("cmdSpecifyFile_0");
        Click("cmdDecryptMessage");
        ASSERT_EQ(dialogs_.messageTexts().last(), Text(Entry::kNotAMessage));
        ASSERT_FALSE(QDir(Path(QStringLiteral("temp"))).isEmpty());

        if (QLatin1String(how) == QLatin1String("cmdQuit"))
            Click("cmdQuit");
        else
            w.close();
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.model().strQuickKey.isEmpty());
        EXPECT_TRUE(Find<QLineEdit>("txbQuickKey")->text().isEmpty());
        EXPECT_TRUE(QDir(Path(QStringLiteral("temp")))
                        .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "a temporary folder stayed";
    }
}

} // namespace
