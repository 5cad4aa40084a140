// The main window as a user drives it: real widgets on the offscreen platform, found by their
// names, the real libraries and program text, and scripted answers to every question.
#include "FormsTestSupport.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmMain.h"
#include "forms/frmRandomnessGraphic.h"
#include "forms/frmView.h"
#include "secret/ProcessGuard.h"
#include "text/TextEntries.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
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
#include <optional>

namespace {

// The key typed into the key dialog by every test that needs one; the model's key and the key box
// are compared against it.
constexpr const char* kKey = "Quiet harbour at seven, bring the blue map";

// Expectations take their wording from the same English program text the window shows, so a change
// of wording does not break a test.
QString Text(Entry entry) {
    return EnglishText().GetProgramText(entry);
}

class MainWindowTest : public ::testing::Test {
  protected:
    // Each test gets a fresh root holding the work, temp and received folders. The clipboard is
    // cleared because the clipboard label reports its content, and a start-up test expects the
    // empty-clipboard wording.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* folder : {"work", "temp", "received"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(folder)));
        QGuiApplication::clipboard()->clear();
    }

    // Must run before Find, Click or SetKey, which all dereference window_. The scripted dialogs
    // stand in for every question, so nothing blocks. Unless the caller chose a temporary base,
    // the window's temporary files go under the root's temp folder. A failed Form_Load is
    // recorded, but the window is still returned.
    frmMain& Start(MainWindowSetup setup = {}) {
        setup.dialogs = &dialogs_;
        if (setup.tempBase.isEmpty()) setup.tempBase = Path(QStringLiteral("temp"));
        window_ = std::make_unique<frmMain>(setup);
        EXPECT_TRUE(window_->Form_Load());
        return *window_;
    }

    QString Path(const QString& name) const { return root_.filePath(name); }

    template <class Widget> Widget* Find(const char* name) const {
        return FindControl<Widget>(*window_, name);
    }
    void Click(const char* name) const { ClickControl(*window_, name); }

    // Sets the key through the key dialog, as a user types and confirms it.
    void SetKey(const QString& key) {
        // The click below only returns once the key dialog closes. The zero-delay timer is queued
        // first and fires inside the event loop the dialog runs, where it types the key and
        // confirms with cmdYes.
        QTimer::singleShot(0, [this, key] {
            frmKeyboardWithDisplay& dialog = window_->keyDialog();
            QTest::keyClicks(dialog.txbKey, key);
            QTest::mouseClick(dialog.cmdYes, Qt::LeftButton);
        });
        Click("cmdQuickKey");
    }

    // ASSERT in a void helper only leaves the helper; the calling test carries on after a failed
    // open or short write, and its own checks then fail.
    static void WriteFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    // A missing or unreadable file reads as empty, so a comparison against expected content fails
    // rather than stopping the test.
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root_;
    ScriptedDialogs dialogs_;
    // Members are destroyed in reverse order, so the window goes first: before the dialogs_ it
    // points to, and before root_ removes the folders its temporary files live in. Start replaces
    // it, destroying any earlier window.
    std::unique_ptr<frmMain> window_;
};

TEST_F(MainWindowTest, StartsInEncryptModeWithCaptionsAndNoKey) {
    frmMain& w = Start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Sealpost 3.0"));
    // The window is expected at the top-left corner of the screen.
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
    // Form_Load marks the start as complete, and no dialog may have been called on the way.
    EXPECT_TRUE(w.model().startupCompleted);
    EXPECT_TRUE(dialogs_.calls().empty());

    struct Caption {
        const char* control;
        Entry entry;
    };
    // Each button's caption must equal its entry's text. The control's name is streamed with a
    // failure, so a mismatch names the button.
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
        // Top-level windows, unnamed widgets and Qt's own helper children, whose names start with
        // qt_, are left out.
        if (child->isWindow() || name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
        ASSERT_NE(face, nullptr) << name.toStdString();
        // Every named control needs an accessibility interface, but only the visible ones must
        // also carry a non-empty name.
        if (child->isVisible()) {
            EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << name.toStdString();
        }
    }
}

TEST_F(MainWindowTest, MissingProgramTextStopsWithTheLoaderMessage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Only the shared libraries are copied into the bare program folder, not the program text
    // file, so loading the program text is what fails.
    for (const char* library : {"libutilpack.so", "libtumbler.so", "libsqueeze.so",
                                "libdigestlib.so", "libutilpack20.so"})
        ASSERT_TRUE(QFile::copy(TestProgramFolder() + QLatin1Char('/') + QLatin1String(library),
                                folder.filePath(QLatin1String(library))));
    MainWindowSetup setup;
    setup.programFolder = folder.path();
    setup.dialogs = &dialogs_;
    setup.tempBase = Path(QStringLiteral("temp"));
    frmMain w(setup);
    // The load reports failure before the window is ever shown.
    EXPECT_FALSE(w.Form_Load());
    const std::vector<MessageRequest> shown = dialogs_.messages();
    // Exactly one message is expected: a critical one with no title, whose text holds the full
    // path of the file it looked for.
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
    // The length of 17 keeps the three embedded control bytes and the zero; a plain C-string
    // constructor would stop at the zero. Repeated 300 times this gives 5100 bytes of binary
    // attachment.
    const QByteArray attachment = QByteArray("report\x00\x01\x02 binary", 17).repeated(300);
    WriteFile(Path(QStringLiteral("work/report.bin")), attachment);
    const QString output = Path(QStringLiteral("work/message.zip"));

    SetKey(QString::fromLatin1(kKey));
    EXPECT_EQ(w.model().key, QString::fromLatin1(kKey));
    EXPECT_TRUE(Find<QPushButton>("cmdHideShowQuickKey")->isVisible());
    // The typed line goes in without its newline, which is then sent as Return, so the textbox
    // ends up holding typed exactly. The pasted part, with its accented letters and euro sign,
    // goes in by insertPlainText.
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), typed.trimmed());
    QTest::keyClick(Find<QPlainTextEdit>("txbText"), Qt::Key_Return);
    Find<QPlainTextEdit>("txbText")->insertPlainText(pasted);
    // Each queued choice answers the next file dialog in order: first the file to append, then the
    // output name.
    dialogs_.queueChoice(Path(QStringLiteral("work/report.bin")));
    Click("cmdSpecifyFile_0");
    dialogs_.queueChoice(output);
    Click("cmdSpecifyFile_1");
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), output);
    Click("cmdEncryptMessage");

    ASSERT_TRUE(QFile::exists(output));
    // Only the first 20 characters are compared, so whatever the completion message adds after the
    // entry's opening words does not matter.
    EXPECT_EQ(dialogs_.messageTexts().last().left(20), Text(Entry::kEncryptedWithFile).left(20));
    EXPECT_TRUE(Find<QPushButton>("cmdViewCiphertext")->isEnabled());
    // The run leaves the key shown in the key box.
    EXPECT_EQ(Find<QLineEdit>("txbQuickKey")->text(), QString::fromLatin1(kKey));
    // The randomness window holds both panels, ready to be opened.
    EXPECT_TRUE(w.randomnessWindow().lblRandomness[1]->text().startsWith(Text(Entry::kRandomness)));

    // In decrypt mode row 0 starts empty and the textbox becomes read-only, since it will hold the
    // received message.
    Click("optDecrypt");
    EXPECT_TRUE(Find<QLineEdit>("txbFile_0")->text().isEmpty());
    EXPECT_TRUE(Find<QPlainTextEdit>("txbText")->isReadOnly());
    dialogs_.queueChoice(output);
    Click("cmdSpecifyFile_0");
    // In decrypt mode the second choice is the folder that receives the appended file.
    dialogs_.queueChoice(Path(QStringLiteral("received")));
    Click("cmdDecryptMessage");

    // The decrypted text must match character for character, including the newline and the
    // non-ASCII characters.
    EXPECT_EQ(Find<QPlainTextEdit>("txbText")->toPlainText(), message);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("received/report.bin"))), attachment);
    // After the run, row 1 shows where the appended file was written, and the appended-file label
    // appears.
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
    // A click on the mode already selected changes nothing.
    Click("optEncrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), Path(QStringLiteral("work/append.txt")));

    // The second click on the mode just selected must leave the freshly emptied rows as they are.
    Click("optDecrypt");
    Click("optDecrypt");
    EXPECT_TRUE(Find<QLineEdit>("txbFile_0")->text().isEmpty());
    EXPECT_TRUE(Find<QLineEdit>("txbFile_1")->text().isEmpty());
    // In decrypt mode row 0's button asks for the input file rather than the file to append.
    EXPECT_EQ(Find<QPushButton>("cmdSpecifyFile_0")->text(), Text(Entry::kInputFile));
    dialogs_.queueChoice(Path(QStringLiteral("work/in.zip")));
    Click("cmdSpecifyFile_0");

    Click("optEncrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), Path(QStringLiteral("work/append.txt")));
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QStringLiteral("work/out.zip")));
    // Back in encrypt mode, row 1's chooser is visible again.
    EXPECT_TRUE(Find<QPushButton>("cmdSpecifyFile_1")->isVisible());

    // Clearing row 0 in decrypt mode leaves the file to append alone.
    Click("optDecrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), Path(QStringLiteral("work/in.zip")));
    // Clearing row 0 in decrypt mode must reach only the decrypt mode's name.
    Click("cmdClearFile_0");
    Click("optEncrypt");
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), Path(QStringLiteral("work/append.txt")));
}

TEST_F(MainWindowTest, OutputFileIsChosenToBeWrittenAndEndsInZip) {
    Start();
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"work/noext", "work/noext.zip"},       {"work/dotted.", "work/dotted.zip"},
        {"work/.hidden", "work/.hidden.zip"},   {"work/message.zip", "work/message.zip"},
        {"work/letter.dat", "work/letter.dat"}, {"work/v1.2/noext", "work/v1.2/noext.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing the record first makes the count below cover only this click.
        dialogs_.clearCalls();
        dialogs_.queueChoice(Path(QLatin1String(c.typed)));
        Click("cmdSpecifyFile_1");
        ASSERT_EQ(dialogs_.calls().size(), 1u);
        const ScriptedDialogs::Call& call = dialogs_.calls()[0];
        EXPECT_EQ(call.kind, ScriptedDialogs::Kind::SaveFile);
        // The save dialog's title joins two entries with a double dash.
        EXPECT_EQ(call.message.title,
                  Text(Entry::kOutputFile) + "--" + Text(Entry::kChooseZipFile));
        // The encrypt button asks about replacing the final name; the dialog must not.
        EXPECT_EQ(call.replace, ReplaceQuestion::ByCaller);
        EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QLatin1String(c.kept)));
    }
    // Cancelling keeps the name chosen before.
    dialogs_.queueChoice(QString());
    Click("cmdSpecifyFile_1");
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QStringLiteral("work/v1.2/noext.zip")));
}

TEST_F(MainWindowTest, KeyAreaHidesShowsAndClearsOnlyWhenAsked) {
    frmMain& w = Start();
    SetKey(QString::fromLatin1(kKey));
    // Hiding blanks the key box, and the button then offers to show the key.
    Click("cmdHideShowQuickKey");
    EXPECT_TRUE(Find<QLineEdit>("txbQuickKey")->text().isEmpty());
    EXPECT_EQ(Find<QPushButton>("cmdHideShowQuickKey")->text(), Text(Entry::kShowKey));

    // Opening the dialog and closing it leaves the key hidden and unchanged.
    QTimer::singleShot(0, [&w] { w.keyDialog().cmdCancel->click(); });
    Click("cmdQuickKey");
    EXPECT_TRUE(Find<QLineEdit>("txbQuickKey")->text().isEmpty());
    EXPECT_EQ(w.model().key, QString::fromLatin1(kKey));

    // Clearing asks first; No keeps the key, now shown.
    dialogs_.queueAnswer(MsgAnswer::No);
    Click("cmdClearQuickKey");
    // The request carries the clear-key question, so the answer queued above is the one it
    // consumed.
    EXPECT_EQ(dialogs_.calls().back().message.question, Question::ClearKey);
    EXPECT_EQ(Find<QLineEdit>("txbQuickKey")->text(), QString::fromLatin1(kKey));
    EXPECT_EQ(w.model().key, QString::fromLatin1(kKey));

    dialogs_.queueAnswer(MsgAnswer::Yes);
    Click("cmdClearQuickKey");
    EXPECT_TRUE(w.model().key.isEmpty());
    EXPECT_TRUE(Find<QLabel>("lblNoKeySpecified")->isVisible());
    // With no key set, the encrypt button's tooltip is empty.
    EXPECT_TRUE(Find<QPushButton>("cmdEncryptMessage")->toolTip().isEmpty());
}

TEST_F(MainWindowTest, StatusLabelsCountTheTextboxAndTheClipboard) {
    frmMain& w = Start();
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), QStringLiteral("x"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1234567"));
    // Clock_Timer is called directly, so the labels refresh at once without waiting for a timer
    // tick.
    w.Clock_Timer();
    EXPECT_EQ(Find<QLabel>("lblTextbox")->text(), Text(Entry::kTextboxOneChar));
    // The seven-character clipboard turns the placeholder 2 into 7. A single textbox character
    // uses its own singular entry instead.
    EXPECT_EQ(Find<QLabel>("lblClipboard")->text(),
              Text(Entry::kClipboardChars).replace(QLatin1Char('2'), QLatin1String("7")));
    EXPECT_TRUE(Find<QPushButton>("cmdClearTextbox")->isEnabled());
    Click("cmdClearTextbox");
    w.Clock_Timer();
    // Once the textbox is empty, the next tick disables its clear button.
    EXPECT_FALSE(Find<QPushButton>("cmdClearTextbox")->isEnabled());
    // The textbox's tooltip after clearing is expected to be the textbox tip entry.
    EXPECT_EQ(Find<QPlainTextEdit>("txbText")->toolTip(), Text(Entry::kTextboxTip));
}

TEST_F(MainWindowTest, EncryptOptionIsIgnoredWhileAnOperationRuns) {
    frmMain& w = Start();
    Click("optDecrypt");
    // While a run is under way the key box is the red status line.
    w.model().quickKeyStyle = {true, true, true};
    // While that style is set, the click on encrypt must not switch the mode: the model stays in
    // decrypt mode and its option stays checked.
    Click("optEncrypt");
    EXPECT_FALSE(w.model().encryptMode);
    EXPECT_TRUE(Find<QRadioButton>("optDecrypt")->isChecked());
}

TEST_F(MainWindowTest, QuitAndTitleBarCloseBlankTheKeyAndRemoveTheTemporaryFolder) {
    // Plain bytes that are no message make the decryption stop with the not-a-message text, once
    // for each way of closing.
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
        // The default filter of isEmpty skips the dot entries, so any leftover entry in temp makes
        // the folder non-empty.
        ASSERT_FALSE(QDir(Path(QStringLiteral("temp"))).isEmpty());

        // One pass quits through the button, the other closes the window as the title bar would.
        if (QLatin1String(how) == QLatin1String("cmdQuit"))
            Click("cmdQuit");
        else
            w.close();
        EXPECT_FALSE(w.isVisible());
        // Both ways must blank the key in the model and in the key box.
        EXPECT_TRUE(w.model().key.isEmpty());
        EXPECT_TRUE(Find<QLineEdit>("txbQuickKey")->text().isEmpty());
        // Hidden entries are counted as well, so a dot-named leftover also fails the check.
        EXPECT_TRUE(QDir(Path(QStringLiteral("temp")))
                        .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "a temporary folder stayed";
    }
}

// Whether every page of [data, data + size) is locked in memory, as /proc/self/smaps tells: the
// mappings that hold it carry the "lo" flag.
bool MemoryIsLocked(const void* data, std::size_t size) {
    // Without a readable smaps file the range counts as not locked.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return false;
    const auto begin = quintptr(data), end = begin + size;
    // covered is the first address not yet known to lie in a locked mapping; the range is fully
    // covered once it reaches end.
    quintptr covered = begin; // the range is checked mapping by mapping, from its start
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping's first line starts with its range; the lines of its fields with "Name:".
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        // A mapping's header starts "start-end " with no colon before the first space. Field lines
        // such as "VmFlags: ..." have a colon in their first word, so they are not taken for
        // headers.
        if (dash > 0 && space > dash && !line.left(space).contains(':')) {
            bool ok1 = false, ok2 = false;
            const quintptr from = line.left(dash).toULongLong(&ok1, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            // A mapping counts only if it holds covered, which chains adjacent mappings. For begin
            // 0x1000 and end 0x3000 over mappings 0x0–0x2000 and 0x2000–0x5000, covered moves to
            // 0x2000 and then to 0x5000.
            inside = ok1 && ok2 && from <= covered && covered < to;
            if (inside) covered = to;
        } else if (inside && line.startsWith("VmFlags:")) {
            // A single mapping over the range without the lo flag makes the whole range unlocked.
            if (!line.split(' ').contains("lo")) return false;
            // The result is only true after the flags of the mapping that reaches end have been
            // checked. A zero size is covered by the first mapping holding begin.
            if (covered >= end) return true;
        }
    }
    // A gap between mappings, or a range that runs past the last mapping, ends here.
    return false;
}

// Whether this process may lock a page at all (its limit, or root).
bool LockingAllowed() {
    // A 4096-byte block aligned to 4096 serves as a probe for whether a lock succeeds at all.
    void* page = ::operator new(4096, std::align_val_t(4096));
    const bool allowed = LockSecretMemory(page, 4096);
    // The probe is unlocked at once, so it leaves no lock that would count against the limit.
    if (allowed) UnlockSecretMemory(page, 4096);
    ::operator delete(page, std::align_val_t(4096));
    return allowed;
}

TEST_F(MainWindowTest, TheGeneratorOfFillerAndDisguiseLivesInLockedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer turns mlock into a call that locks nothing";
#endif
    if (!LockingAllowed()) GTEST_SKIP() << "the locked-memory limit allows no page";
    frmMain& w = Start();
    // Every byte of the random-sequence object must lie in mappings flagged as locked.
    EXPECT_TRUE(MemoryIsLocked(&w.randomSequence(), sizeof(RandomSequence)));
    // The check itself: a window's ordinary memory is not locked.
    EXPECT_FALSE(MemoryIsLocked(&w, sizeof w));
}

TEST_F(MainWindowTest, LoadingATextFileChecksSizeAndKind) {
    struct Case {
        const char* name;
        QByteArray content;
        std::optional<Entry> entry;      // the message's entry; none: the file loads
        std::optional<Entry> titleEntry; // none: the load button's caption
    };
    const QByteArray line = QByteArray("A line of an ordinary letter.").append("\r\n");
    // Enough 31-byte lines to pass MaxTextboxChars, cut to exactly MaxTextboxChars bytes: the
    // largest file that loads. Its case adds one byte more for the refused one.
    const QByteArray largest =
        line.repeated(int(MaxTextboxChars / line.size()) + 1).left(MaxTextboxChars);
    // In the cases, the limit file loads; one byte over, empty, rich text, a little-endian UTF-16
    // file with its byte-order mark and all-0x01 bytes are each refused with their own entry. The
    // explicit length 8 keeps the wide file's zero bytes.
    const Case cases[] = {
        {"largest.txt", largest, {}, {}},
        {"too-large.txt", largest + "x", Entry::kTextboxLimit, Entry::kTextTooLargeTitle},
        {"empty.txt", QByteArray(), Entry::kFileEmpty, Entry::kFileNotUsableTitle},
        {"letter.rtf", "{\\rtf1\\ansi Dear Anna}", Entry::kRichText, {}},
        {"wide.txt",
         QByteArray("\xFF\xFE"
                    "A\0B\0C\0",
                    8),
         Entry::kUnicodeText,
         {}},
        {"program.bin", QByteArray(4000, '\x01'), Entry::kNotText, {}},
    };
    frmMain& w = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("work/") + QLatin1String(c.name));
        WriteFile(path, c.content);
        // Earlier text is set first, so a refused file can be seen to leave the textbox untouched.
        w.txbText->setPlainText(QStringLiteral("before"));
        dialogs_.clearCalls();
        dialogs_.queueChoice(path);
        Click("cmdLoadSaveTextbox_0");
        if (!c.entry) {
            EXPECT_TRUE(dialogs_.messages().empty());
            // The expected length leaves out every carriage return, so each CRLF counts as one
            // character once loaded.
            EXPECT_EQ(w.txbText->toPlainText().size(), MaxTextboxChars - largest.count('\r'));
            continue;
        }
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        const MessageRequest shown = dialogs_.messages()[0];
        EXPECT_TRUE(shown.text.contains(Text(*c.entry))) << shown.text.toStdString();
        // Refusals without their own title use the load button's caption as the title.
        EXPECT_EQ(shown.title, Text(c.titleEntry.value_or(Entry::kLoadTextbox)));
        EXPECT_EQ(w.txbText->toPlainText(), QStringLiteral("before"));
    }
}

TEST_F(MainWindowTest, SavingOrEnlargingAnEmptyTextboxIsRefused) {
    Start();
    for (const char* button : {"cmdLoadSaveTextbox_1", "cmdEnlargeTextbox"}) {
        SCOPED_TRACE(button);
        dialogs_.clearCalls();
        // Disabled while the textbox is empty; the handler refuses all the same.
        Find<QPushButton>(button)->setEnabled(true);
        Click(button);
        ASSERT_EQ(dialogs_.calls().size(), 1u);
        // The single call is a message with the empty-textbox text and no title.
        EXPECT_EQ(dialogs_.calls()[0].message.text, Text(Entry::kTextboxEmpty));
        EXPECT_TRUE(dialogs_.calls()[0].message.title.isEmpty());
    }
}

TEST_F(MainWindowTest, HelpButtonAndF1ShowTheHelpFile) {
    frmMain& w = Start();
    Click("cmdHelp");
    EXPECT_TRUE(w.helpViewer().isVisible());
    // The help file is looked for in the program folder.
    EXPECT_EQ(w.helpViewer().helpFile, TestProgramFolder() + QStringLiteral("/slp_help.txt"));
    EXPECT_EQ(w.helpViewer().windowTitle(),
              Text(Entry::kHelpTitle) + QLatin1Char(' ') + Text(Entry::kHelpTitleEnd));
    w.helpViewer().hide();
    // F1 is sent as a key release on the help button, and the hidden viewer must show again.
    QTest::keyRelease(Find<QPushButton>("cmdHelp"), Qt::Key_F1);
    EXPECT_TRUE(w.helpViewer().isVisible());
    // Neither way of opening help raises a message.
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(MainWindowTest, RandomnessWindowShowsTheLastEncryption) {
    frmMain& w = Start();
    SetKey(QString::fromLatin1(kKey));
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"),
                     QStringLiteral("A message long enough to measure: at least sixty-four bytes "
                                    "of it go into the package."));
    dialogs_.queueChoice(Path(QStringLiteral("work/plot.zip")));
    Click("cmdSpecifyFile_1");
    dialogs_.queueAnswer(MsgAnswer::No); // no file to append
    Click("cmdEncryptMessage");
    ASSERT_TRUE(Find<QPushButton>("cmdViewCiphertext")->isEnabled());

    QString closeCaption;
    QString ciphertextSize;
    // The randomness window's loop runs inside the click, so its caption and ciphertext size are
    // read, and it is closed, from a zero-delay timer.
    QTimer::singleShot(0, [&] {
        frmRandomnessGraphic& shown = w.randomnessWindow();
        closeCaption = shown.cmdClose->text();
        ciphertextSize = shown.lblSize[1]->text();
        shown.cmdClose->click();
    });
    Click("cmdViewCiphertext");
    EXPECT_EQ(closeCaption, Text(Entry::kCloseRandomness));
    EXPECT_TRUE(ciphertextSize.startsWith(Text(Entry::kSize))) << ciphertextSize.toStdString();
    // Closing with its button leaves the window hidden.
    EXPECT_FALSE(w.randomnessWindow().isVisible());
    // Typing changes the message: the view no longer belongs to it.
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), QStringLiteral("!"));
    EXPECT_FALSE(Find<QPushButton>("cmdViewCiphertext")->isEnabled());
}

TEST_F(MainWindowTest, SkippingTheAppendedFileKeepsTheFolderChoiceAtHand) {
    frmMain& w = Start();
    SetKey(QString::fromLatin1(kKey));
    WriteFile(Path(QStringLiteral("work/notes.txt")), "appended notes");
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), QStringLiteral("see the notes"));
    dialogs_.queueChoice(Path(QStringLiteral("work/notes.txt")));
    Click("cmdSpecifyFile_0");
    dialogs_.queueChoice(Path(QStringLiteral("work/with-file.zip")));
    Click("cmdSpecifyFile_1");
    Click("cmdEncryptMessage");

    Click("optDecrypt");
    dialogs_.queueChoice(Path(QStringLiteral("work/with-file.zip")));
    Click("cmdSpecifyFile_0");
    dialogs_.queueChoice(QString());      // the folder choice is cancelled
    dialogs_.queueAnswer(MsgAnswer::Yes); // and the file skipped
    Click("cmdDecryptMessage");

    // Even with the file skipped, the message text is decrypted.
    EXPECT_EQ(w.txbText->toPlainText(), QStringLiteral("see the notes"));
    EXPECT_EQ(Find<QLabel>("lblAppendedFile")->text(), Text(Entry::kAppendedNotSaved));
    // Row 1's chooser stays visible and enabled, so a folder can still be picked after the run.
    EXPECT_TRUE(Find<QPushButton>("cmdSpecifyFile_1")->isVisible());
    EXPECT_TRUE(Find<QPushButton>("cmdSpecifyFile_1")->isEnabled());
    dialogs_.queueChoice(Path(QStringLiteral("received")));
    Click("cmdSpecifyFile_1");
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QStringLiteral("received")));

    // Decrypting the file again saves its appended file there, without asking for a folder.
    dialogs_.clearCalls();
    Click("cmdDecryptMessage");
    EXPECT_EQ(ReadFile(Path(QStringLiteral("received/notes.txt"))), QByteArray("appended notes"));
    // Only one message may appear: the completion message, with no folder question before it.
    EXPECT_EQ(dialogs_.messages().size(), 1u) << "only the completion message";
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QStringLiteral("received/notes.txt")));
    EXPECT_TRUE(Find<QLineEdit>("txbFile_1")->isVisible());
    EXPECT_TRUE(Find<QLineEdit>("txbFile_1")->isEnabled());
    EXPECT_EQ(Find<QLabel>("lblAppendedFile")->text(),
              Text(Entry::kAppendedSavedAs) + QLatin1Char(':'));
}

// In decrypt mode the textbox holds the received message: no run, complete or stopped, offers
// to load a local file over it.
TEST_F(MainWindowTest, LoadButtonStaysOffInDecryptModeAfterEveryRun) {
    Start();
    SetKey(QString::fromLatin1(kKey));
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), QStringLiteral("a short note"));
    dialogs_.queueChoice(Path(QStringLiteral("work/note.zip")));
    Click("cmdSpecifyFile_1");
    dialogs_.queueAnswer(MsgAnswer::No); // no file to append
    Click("cmdEncryptMessage");
    WriteFile(Path(QStringLiteral("work/not-a-message.zip")), "just some bytes, no message");

    Click("optDecrypt");
    // One input decrypts and one stops early; neither may enable loading a file into the textbox.
    for (const char* input : {"work/note.zip", "work/not-a-message.zip"}) {
        SCOPED_TRACE(input);
        dialogs_.queueChoice(Path(QLatin1String(input)));
        Click("cmdSpecifyFile_0");
        Click("cmdDecryptMessage");
        EXPECT_FALSE(Find<QPushButton>("cmdLoadSaveTextbox_0")->isEnabled());
    }
    Click("optEncrypt");
    // Loading is offered again once the window is back in encrypt mode.
    EXPECT_TRUE(Find<QPushButton>("cmdLoadSaveTextbox_0")->isEnabled());
}

// What the user sees of the window while a completion box is up.
struct SeenUnderTheBox {
    // What the key box shows and its text colour.
    QString keyBox;
    QColor keyBoxColour;
    QString textboxCount;
    QRect textbox;
    // Whether the language choice can be used.
    bool languageEnabled;
};

TEST_F(MainWindowTest, TheWindowIsBackInPlaceUnderTheCompletionBox) {
    Start();
    SetKey(QString::fromLatin1(kKey));
    const QString message = QStringLiteral("Six words, no file, one key.");
    // The blanks around the text are trimmed by the encryption: the count changes.
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), QStringLiteral("   ") + message + "   ");
    dialogs_.queueChoice(Path(QStringLiteral("work/still.zip")));
    Click("cmdSpecifyFile_1");

    std::optional<SeenUnderTheBox> seen;
    // The hook runs when a request is made, so it records the window as it is at the moment the
    // OK-only completion box is asked for, not after it is answered.
    dialogs_.onCall([&](const ScriptedDialogs::Call& call) {
        if (call.kind != ScriptedDialogs::Kind::Message || call.message.buttons != MsgButtons::Ok)
            return;
        auto* keyBox = Find<QLineEdit>("txbQuickKey");
        seen = SeenUnderTheBox{keyBox->text(), keyBox->palette().color(QPalette::Text),
                               Find<QLabel>("lblTextbox")->text(),
                               Find<QPlainTextEdit>("txbText")->geometry(),
                               Find<QComboBox>("cboLanguage")->isEnabled()};
    });
    // The count is of the trimmed message: 28 characters, not the 34 that were typed.
    const QString count =
        Text(Entry::kTextboxChars).replace(QLatin1Char('2'), QString::number(message.size()));
    // The key box's text must not be this red under the completion box.
    const QColor red(255, 0, 0);

    dialogs_.queueAnswer(MsgAnswer::No); // no file to append
    Click("cmdEncryptMessage");
    ASSERT_TRUE(seen.has_value());
    ASSERT_EQ(dialogs_.messageTexts().last().left(20), Text(Entry::kEncrypted).left(20));
    EXPECT_EQ(seen->keyBox, QString::fromLatin1(kKey));
    EXPECT_NE(seen->keyBoxColour, red);
    EXPECT_EQ(seen->textboxCount, count);
    EXPECT_TRUE(seen->languageEnabled);

    Click("optDecrypt");
    dialogs_.queueChoice(Path(QStringLiteral("work/still.zip")));
    Click("cmdSpecifyFile_0");
    // Pending layout events are handled first, so the geometry read next is settled before the
    // run.
    QApplication::processEvents();
    const QRect textboxBefore = Find<QPlainTextEdit>("txbText")->geometry();
    seen.reset();
    Click("cmdDecryptMessage");
    ASSERT_TRUE(seen.has_value());
    ASSERT_EQ(dialogs_.messageTexts().last().left(20), Text(Entry::kDecrypted).left(20));
    EXPECT_EQ(seen->keyBox, QString::fromLatin1(kKey));
    EXPECT_NE(seen->keyBoxColour, red);
    EXPECT_EQ(seen->textboxCount, count);
    EXPECT_TRUE(seen->languageEnabled);
    // The row of the appended file is hidden for a message without one; its place stays.
    EXPECT_EQ(seen->textbox, textboxBefore);
    QApplication::processEvents();
    // The textbox keeps its place after the deferred events have run too.
    EXPECT_EQ(Find<QPlainTextEdit>("txbText")->geometry(), textboxBefore);
}

// Run also with QT_SCALE_FACTOR=2: the window is laid out in logical pixels and no caption
// may be cut off at either device pixel ratio.
TEST_F(MainWindowTest, NoCaptionIsCutOffInEitherMode) {
    frmMain& w = Start();
    SetKey(QString::fromLatin1(kKey));
    for (const char* mode : {"optEncrypt", "optDecrypt"}) {
        SCOPED_TRACE(mode);
        Click(mode);
        // The clock tick and the event processing bring captions and layout up to date for the
        // mode just chosen.
        w.Clock_Timer();
        QApplication::processEvents();
        for (auto* control : w.findChildren<QWidget*>()) {
            if (!control->isVisible() || control->isWindow()) continue;
            // Only buttons and labels carry captions worth checking.
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLabel*>(control))
                continue;
            // A control narrower than its size hint would cut off part of its caption.
            EXPECT_GE(control->width(), control->sizeHint().width())
                << control->objectName().toStdString();
        }
    }
}

} // namespace
