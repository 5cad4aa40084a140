// Files dropped onto the main window, a received file named on the command line, and the
// command lines the program refuses: real widgets on the offscreen platform, synthetic drag
// and drop events, scripted answers to every message.
#include "FormsTestSupport.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmMain.h"
#include "message/Limits.h"
#include "text/TextEntries.h"
#include "window/StartArguments.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

namespace {

// Typed into the key dialog when encrypting and again when decrypting, so both windows use the
// same key.
constexpr const char* kKey = "Quiet harbour at seven, bring the blue map";

QString Text(Entry entry) {
    return EnglishText().GetProgramText(entry);
}

// Turns paths into file URLs, as a file manager puts them in drag data.
QList<QUrl> Local(std::initializer_list<QString> paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    return urls;
}

class MainWindowDropTest : public ::testing::Test {
  protected:
    // Three folders: work holds the dropped files, temp is the window's temp base, and received is
    // a folder to drop.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* folder : {"work", "temp", "received"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(folder)));
        MainWindowSetup setup;
        setup.dialogs = &dialogs_;
        setup.tempBase = Path("temp");
        window_ = std::make_unique<frmMain>(setup);
        ASSERT_TRUE(window_->Form_Load());
    }

    QString Path(const QString& name) const { return root_.filePath(name); }
    // Failures are reported with EXPECT rather than ending the test, and the full path is returned
    // for use as drop data.
    QString Write(const QString& name, const QByteArray& content) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        return Path(name);
    }
    template <class Widget> Widget* Find(const char* name) const {
        return FindControl<Widget>(*window_, name);
    }
    void Click(const char* name) const { ClickControl(*window_, name); }

    // Drags urls over target and drops them there, as a file manager does; false when the
    // target refused the drag, so that nothing could be dropped.
    static bool Drop(QWidget* target, const QList<QUrl>& urls) {
        // The data lives on the stack, which holds because sendEvent delivers both events before
        // returning.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused enter means no drop event is sent, as a real drag would end there.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The drop is taken up once the drag has finished.
        QApplication::processEvents();
        return drop.isAccepted();
    }

    // The one message a refused drop showed: its text holds entry, its title is title.
    void ExpectOneMessage(Entry entry, const QString& title) {
        // Exactly one message, since each case calls clearCalls before dropping.
        const std::vector<MessageRequest> shown = dialogs_.messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(Text(entry))) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].title, title);
        EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
    }

    QTemporaryDir root_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmMain> window_;
};

TEST_F(MainWindowDropTest, FileToAppendDroppedOnRowZeroPassesTheFileChoiceChecks) {
    const QString good = Write("work/report.pdf", "%PDF a report");
    // The exact limit is accepted and one byte more is refused, so both sides of the bound are
    // tested.
    const QString largest = Write("work/largest.bin", QByteArray(MaxAppendedFileBytes, 'x'));
    const QString tooLarge = Write("work/large.bin", QByteArray(MaxAppendedFileBytes + 1, 'x'));
    const QString empty = Write("work/empty.txt", QByteArray());
    // Checked by name before the file is looked at: no file system holds a name this long.
    const QString longName = Path("work/") + QString(MaxFileNameChars + 1, QLatin1Char('n'));
    // Without titleEntry, the expected message title is the caption of the file-to-append row.
    const struct {
        const char* what;
        QList<QUrl> urls;
        std::optional<Entry> entry;           // the refusal; none: the file is taken
        std::optional<Entry> titleEntry = {}; // none: the row's caption
    } cases[] = {
        {"a file", Local({good}), {}},
        {"the largest file", Local({largest}), {}},
        {"one byte too large", Local({tooLarge}), Entry::kAppendTooLarge,
         Entry::kAppendTooLargeTitle},
        {"an empty file", Local({empty}), Entry::kFileEmpty, Entry::kFileNotUsableTitle},
        {"a name too long", Local({longName}), Entry::kFileNameTooLong, Entry::kFileNotUsableTitle},
        {"a folder", Local({Path("work")}), Entry::kDropFolderForFile},
        {"two files", Local({good, empty}), Entry::kDropOneFile},
        {"a web address",
         {QUrl(QStringLiteral("https://example.org/report.pdf"))},
         Entry::kDropNotLocal},
    };
    // Every case runs on both the row's text box and its choose button, since both take drops.
    for (QWidget* target : {static_cast<QWidget*>(Find<QLineEdit>("txbFile_0")),
                            static_cast<QWidget*>(Find<QPushButton>("cmdSpecifyFile_0"))}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(target->objectName().toStdString() + ": " + c.what);
            // Clearing the row and then the call log starts each case empty and with no earlier
            // messages.
            Click("cmdClearFile_0");
            dialogs_.clearCalls();
            // The drag is accepted even for a refused file; the refusal shows as a message
            // afterwards.
            EXPECT_TRUE(Drop(target, c.urls));
            const QString row = Find<QLineEdit>("txbFile_0")->text();
            if (!c.entry) {
                EXPECT_TRUE(dialogs_.messages().empty());
                // A taken file shows its local path in the row, and the row's clear button
                // appears.
                EXPECT_EQ(row, c.urls.front().toLocalFile());
                EXPECT_TRUE(Find<QPushButton>("cmdClearFile_0")->isVisible());
                continue;
            }
            ExpectOneMessage(*c.entry, Text(c.titleEntry.value_or(Entry::kFileToAppend)));
            // A refused file leaves the row empty.
            EXPECT_TRUE(row.isEmpty()) << row.toStdString();
        }
    }
    // The mode remembers a dropped file as it remembers a chosen one.
    Drop(Find<QLineEdit>("txbFile_0"), Local({good}));
    // A round trip through decrypt mode brings back the file dropped in encrypt mode.
    Click("optDecrypt");
    Click("optEncrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), good);
}

TEST_F(MainWindowDropTest, DecryptModeTakesTheInputFileOnRowZeroAndAFolderOnRowOne) {
    const QString received = Write("work/message.zip", "not decrypted here");
    // In decrypt mode row zero takes the received file and row one a folder, with its label also
    // taking drops.
    Click("optDecrypt");
    const struct {
        const char* target;
        QList<QUrl> urls;
        std::optional<Entry> entry; // the refusal; none: taken
        Entry captionEntry;
    } cases[] = {
        {"txbFile_0", Local({received}), {}, Entry::kInputFile},
        {"txbFile_0", Local({Path("received")}), Entry::kDropFolderForFile, Entry::kInputFile},
        {"txbFile_1", Local({Path("received")}), {}, Entry::kAppendedFile},
        {"lblAppendedFile", Local({Path("received")}), {}, Entry::kAppendedFile},
        {"txbFile_1", Local({received}), Entry::kDropFileForFolder, Entry::kAppendedFile},
        {"txbFile_1", Local({Path("received"), Path("work")}), Entry::kDropOneFile,
         Entry::kAppendedFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.urls.front().toString().toStdString());
        // Row one covers both txbFile_1 and lblAppendedFile.
        const bool row1 = QLatin1String(c.target) != QLatin1String("txbFile_0");
        QLineEdit* row = Find<QLineEdit>(row1 ? "txbFile_1" : "txbFile_0");
        // Widget, model text and the appended-file folder are all cleared so one case does not
        // leak into the next.
        row->clear();
        window_->model().txbFile[row1 ? 1 : 0].text.clear();
        window_->model().folderForAppendedFile.clear();
        dialogs_.clearCalls();
        EXPECT_TRUE(Drop(Find<QWidget>(c.target), c.urls));
        if (c.entry) {
            ExpectOneMessage(*c.entry, Text(c.captionEntry));
            EXPECT_TRUE(row->text().isEmpty());
            continue;
        }
        EXPECT_TRUE(dialogs_.messages().empty());
        EXPECT_EQ(row->text(), c.urls.front().toLocalFile());
        if (row1) {
            // A folder dropped on row one also becomes the model's folder for the appended file.
            EXPECT_EQ(window_->model().folderForAppendedFile, Path("received"));
        }
    }
}

TEST_F(MainWindowDropTest, TextFileDroppedOnTheTextboxLoadsAsTheLoadButtonLoadsIt) {
    // Drops on a QPlainTextEdit arrive at its viewport, so that is the target.
    QWidget* textbox = window_->txbText->viewport();
    // Loaded text has CR LF turned into LF and the final line break removed, as the expected text
    // shows.
    const QString letter = Write("work/letter.txt", "Dear Anna,\r\nsee you at noon.\r\n");
    const QString tooLarge = Write("work/large.txt", QByteArray(MaxTextboxChars + 1, 'a'));
    // 4000 bytes of 0x01, refused as not text.
    const QString program = Write("work/program.bin", QByteArray(4000, '\x01'));
    const struct {
        const char* what;
        QList<QUrl> urls;
        std::optional<Entry> entry;           // the refusal; none: the text is loaded
        std::optional<Entry> titleEntry = {}; // none: the load button's caption
    } cases[] = {
        {"a text file", Local({letter}), {}},
        {"too large", Local({tooLarge}), Entry::kTextboxLimit, Entry::kTextTooLargeTitle},
        {"not text", Local({program}), Entry::kNotText},
        {"a folder", Local({Path("work")}), Entry::kDropFolderForFile},
        {"two files", Local({letter, program}), Entry::kDropOneFile},
        {"a web address",
         {QUrl(QStringLiteral("ftp://example.org/letter.txt"))},
         Entry::kDropNotLocal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // "before" is set so a refusal can be seen to leave the text as it was.
        window_->txbText->setPlainText(QStringLiteral("before"));
        dialogs_.clearCalls();
        EXPECT_TRUE(Drop(textbox, c.urls));
        if (!c.entry) {
            EXPECT_TRUE(dialogs_.messages().empty());
            EXPECT_EQ(window_->txbText->toPlainText(),
                      QStringLiteral("Dear Anna,\nsee you at noon."));
            continue;
        }
        ExpectOneMessage(*c.entry, Text(c.titleEntry.value_or(Entry::kLoadTextbox)));
        EXPECT_EQ(window_->txbText->toPlainText(), QStringLiteral("before"));
    }
}

TEST_F(MainWindowDropTest, PlacesThatTakeNothingInTheModeRefuseTheDrag) {
    const QString file = Write("work/letter.txt", "Dear Anna, see you at noon.");
    // Encrypt mode: row 1 is the output file, which is named, not dropped.
    EXPECT_FALSE(Drop(Find<QLineEdit>("txbFile_1"), Local({file})));
    EXPECT_FALSE(Drop(Find<QPushButton>("cmdSpecifyFile_1"), Local({file})));
    // Decrypt mode: the textbox shows the received text only.
    Click("optDecrypt");
    EXPECT_FALSE(Drop(window_->txbText->viewport(), Local({file})));
    EXPECT_TRUE(window_->txbText->toPlainText().isEmpty());
    // While an operation runs, nothing is taken.
    Click("optEncrypt");
    // With all three quickKeyStyle flags set, a drop on row zero is refused at enter, and no
    // message is shown.
    window_->model().quickKeyStyle = {true, true, true};
    EXPECT_FALSE(Drop(Find<QLineEdit>("txbFile_0"), Local({file})));
    EXPECT_TRUE(Find<QLineEdit>("txbFile_0")->text().isEmpty());
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(MainWindowDropTest, ReceivedFileOpensInDecryptModeAndDecryptsWithTheKey) {
    // Sent from one window ...
    const QString message = Path("work/message.zip");
    // The same queued key entry as in the mail handoff test, here to encrypt the message.
    QTimer::singleShot(0, [this] {
        QTest::keyClicks(window_->keyDialog().txbKey, QString::fromLatin1(kKey));
        window_->keyDialog().cmdYes->click();
    });
    Click("cmdQuickKey");
    window_->txbText->setPlainText(QStringLiteral("The boat leaves at six."));
    dialogs_.queueChoice(message);
    Click("cmdSpecifyFile_1");
    dialogs_.queueAnswer(MsgAnswer::No); // no file to append
    Click("cmdEncryptMessage");
    ASSERT_TRUE(QFile::exists(message));
    // The first window is closed and replaced by a new one built from the same dialogs and temp
    // base.
    window_->close();

    // ... opened by name in another.
    MainWindowSetup setup;
    setup.dialogs = &dialogs_;
    setup.tempBase = Path("temp");
    window_ = std::make_unique<frmMain>(setup);
    ASSERT_TRUE(window_->Form_Load());
    // Stands for the file named on the command line: it should bring up decrypt mode with that
    // file on row zero.
    window_->OpenReceivedFile(message);
    EXPECT_TRUE(Find<QRadioButton>("optDecrypt")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("optDecrypt")->font().bold());
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), message);
    EXPECT_TRUE(Find<QPushButton>("cmdDecryptMessage")->isEnabled());
    // The key is not carried over from the first window.
    EXPECT_TRUE(window_->model().key.isEmpty()) << "the key is the user's to give";
    EXPECT_TRUE(window_->txbText->toPlainText().isEmpty());
    // The file stays the input file of decrypt mode across a change of mode.
    Click("optEncrypt");
    EXPECT_TRUE(Find<QLineEdit>("txbFile_0")->text().isEmpty());
    Click("optDecrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), message);

    // The key is given again in the new window; decrypting must recover the text set before
    // encrypting.
    QTimer::singleShot(0, [this] {
        QTest::keyClicks(window_->keyDialog().txbKey, QString::fromLatin1(kKey));
        window_->keyDialog().cmdYes->click();
    });
    Click("cmdQuickKey");
    Click("cmdDecryptMessage");
    EXPECT_EQ(window_->txbText->toPlainText(), QStringLiteral("The boat leaves at six."));
}

// Each case runs the built program as its own process and checks that it exits with the usage
// status.
TEST_F(MainWindowDropTest, ProgramRefusesAnyOtherCommandLineWithStatusTwo) {
    const QString missing = Path("work/missing.zip");
    const struct {
        QStringList arguments;
        QString firstLine;
    } cases[] = {
        {{"--help"}, Text(Entry::kStartUnknownOption) + " --help"},
        {{Write("work/a.zip", "a"), "second.zip"},
         Text(Entry::kStartUnexpectedArgument) + " second.zip"},
        {{missing}, Text(Entry::kStartNotAFile) + ' ' + missing + ':'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the process run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(TestProgramFolder() + QStringLiteral("/sealpost"), c.arguments);
        // The program must finish within 30 seconds; if it does not, it started its window instead
        // of refusing.
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program started instead";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), kStartUsageStatus);
        const QString said = QString::fromUtf8(program.readAllStandardError());
        // The toolkit may have a word of its own to say first.
        EXPECT_TRUE(said.split(QLatin1Char('\n')).contains(c.firstLine)) << said.toStdString();
        // The usage text follows on standard error.
        EXPECT_TRUE(said.contains(Text(Entry::kStartUsage))) << said.toStdString();
        // Nothing is written to standard output.
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}

} // namespace
