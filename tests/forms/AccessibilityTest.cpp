// Every window as a screen reader and a keyboard meet it: each visible control is announced in
// words a sighted user reads (never its design name), labels read out what they show, and Tab
// reaches every control in the order of the window.
#include "FormsTestSupport.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmLargeTextbox.h"
#include "forms/frmMain.h"
#include "forms/frmRandomnessGraphic.h"
#include "forms/frmView.h"
#include "text/TextEntries.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Passphrase typed into the key dialog by SetKey for Send and the main-window test; the key dialog
// test also uses it as a key that is neither short nor weak, so cmdYes and cmdNo are expected in
// its tab order.
constexpr const char* kKey = "Quiet harbour at seven, bring the blue map";

// Expectations name a text entry and take its English wording from EnglishText, so they stay in
// step with the same lookup rather than repeating literal phrases.
QString Text(Entry entry) {
    return EnglishText().GetProgramText(entry);
}

// Gives an empty string when Qt offers no accessible interface for the widget, so such a control
// fails the two-letter check in ExpectReadable instead of dereferencing null.
QString AccessibleText(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

// A design name: a type prefix and a capital ("cmdQuit", "txbFile_0"), or a numbered default.
bool LooksLikeDesignName(const QString& name) {
    // Compiled once and matched case-sensitively against three shapes: a lower-case type prefix
    // directly followed by a capital ("lblQuillon"), "Frame" or "Label" followed by a digit
    // ("Label1"), or any name ending in an underscore and a digit ("txbFile_0"). A phrase such as
    // "Output file" matches none of them.
    static const QRegularExpression design(
        QStringLiteral("^(cmd|txb|lbl|opt|pic|fra)[A-Z]|^(Frame|Label)\\d|_\\d$"));
    return design.match(name).hasMatch();
}

// Every visible control of the window is announced in words, and a label by what it shows.
void ExpectReadable(const QWidget& window) {
    // findChildren searches recursively, so controls inside frames and other containers are
    // checked as well as direct children.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const QString design = control->objectName();
        // Unnamed widgets, Qt's own helper children (named with "qt_"), hidden controls and child
        // windows are skipped, so a control hidden in the current mode is only checked in a mode
        // where it shows.
        if (design.isEmpty() || design.startsWith(QLatin1String("qt_")) || !control->isVisible() ||
            control->isWindow())
            continue;
        SCOPED_TRACE(design.toStdString());
        const QString name = AccessibleText(control, QAccessible::Name);
        // At least two letters in a row are required, so a name made only of digits, symbols or a
        // single letter fails, as does an empty one.
        EXPECT_TRUE(name.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
            << "announced as '" << name.toStdString() << "'";
        EXPECT_NE(name, design);
        EXPECT_FALSE(LooksLikeDesignName(name)) << name.toStdString();
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // For a label the announced name must be exactly its visible text, so a status label
            // that changes must update what is read out along with it.
            EXPECT_EQ(name, label->text());
        }
    }
}

// Tab from the first control visits the rest in order and comes back to the first.
void ExpectTabOrder(QWidget& window, const QStringList& order) {
    // Shown first, since keyboard focus and Tab moves only reach visible widgets.
    window.show();
    auto* first = window.findChild<QWidget*>(order.front());
    ASSERT_NE(first, nullptr) << order.front().toStdString();
    first->setFocus(Qt::TabFocusReason);
    const auto focused = [&window] {
        return window.focusWidget() ? window.focusWidget()->objectName() : QString();
    };
    // The focus name is recorded once before and once after each Tab, giving one more entry than
    // the list; for {"cmdClose"} the expected result is {"cmdClose", "cmdClose"}, which means Tab
    // must wrap back to the first control. Losing focus records an empty name and fails the
    // comparison.
    QStringList visited{focused()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        visited << focused();
    }
    EXPECT_EQ(visited, order + QStringList{order.front()});
}

// Each test gets a fresh temporary root holding the work, temp and received folders, and a known
// clipboard text.
class Accessibility : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* folder : {"work", "temp", "received"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(folder)));
        // With known clipboard text, the clipboard status label has something to report; the
        // main-window test compares its announced name with its shown text.
        QGuiApplication::clipboard()->setText(QStringLiteral("clipboard text"));
    }

    // Must run before Find, Click, SetKey, Send or Receive, which all go through window_; the
    // window gets the scripted dialogs and a temp folder inside the root, and Form_Load has to
    // succeed.
    frmMain& Start() {
        MainWindowSetup setup;
        setup.dialogs = &dialogs_;
        setup.tempBase = Path(QStringLiteral("temp"));
        window_ = std::make_unique<frmMain>(setup);
        EXPECT_TRUE(window_->Form_Load());
        return *window_;
    }
    QString Path(const QString& name) const { return root_.filePath(name); }
    template <class Widget> Widget* Find(const char* name) const {
        return FindControl<Widget>(*window_, name);
    }
    void Click(const char* name) const { ClickControl(*window_, name); }

    void SetKey(const QString& key) {
        // The typing and the click on cmdYes are queued before cmdQuickKey is clicked, so they run
        // from the event loop while the key dialog that click opens is up; queued afterwards, they
        // would have no open dialog to act on.
        QTimer::singleShot(0, [this, key] {
            frmKeyboardWithDisplay& dialog = window_->keyDialog();
            QTest::keyClicks(dialog.txbKey, key);
            QTest::mouseClick(dialog.cmdYes, Qt::LeftButton);
        });
        Click("cmdQuickKey");
    }

    // A message with a file, encrypted through the window.
    void Send() {
        SetKey(QString::fromLatin1(kKey));
        QFile file(Path(QStringLiteral("work/notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Four copies of a 44-byte phrase, 176 bytes, give the appended file real content.
        file.write(QByteArray("appended notes, long enough to be measured. ").repeated(4));
        file.close();
        QTest::keyClicks(Find<QPlainTextEdit>("txbText"),
                         QStringLiteral("A message long enough to measure: at least sixty-four "
                                        "bytes of it go into the package."));
        // Each queued path answers the file dialog opened by the next click, so queue and click
        // must alternate in this order: the appended file first, then the output package.
        dialogs_.queueChoice(Path(QStringLiteral("work/notes.txt")));
        Click("cmdSpecifyFile_0");
        dialogs_.queueChoice(Path(QStringLiteral("work/out.zip")));
        Click("cmdSpecifyFile_1");
        Click("cmdEncryptMessage");
        // Sending counts as done only if the package file was written.
        ASSERT_TRUE(QFile::exists(Path(QStringLiteral("work/out.zip"))));
    }
    // The message decrypted through the window, its file saved.
    void Receive() {
        // Needs Send first: it opens the package written there and saves the appended file into
        // the received folder under its own name.
        Click("optDecrypt");
        dialogs_.queueChoice(Path(QStringLiteral("work/out.zip")));
        Click("cmdSpecifyFile_0");
        dialogs_.queueChoice(Path(QStringLiteral("received")));
        Click("cmdDecryptMessage");
        ASSERT_TRUE(QFile::exists(Path(QStringLiteral("received/notes.txt"))));
    }

    QTemporaryDir root_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmMain> window_;
};

TEST_F(Accessibility, MainWindowIsReadAndTabbedThroughInEachMode) {
    frmMain& w = Start();
    SetKey(QString::fromLatin1(kKey));
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), QStringLiteral("Hello"));
    // Called directly to refresh the status labels now rather than waiting for the timer.
    w.Clock_Timer();
    struct State {
        const char* mode;
        QStringList tabOrder;
        QString row0, row1; // what the file rows' boxes are announced as
    };
    const State states[] = {
        {"optEncrypt",
         {"optEncrypt", "cboLanguage", "cmdQuickKey", "txbQuickKey", "cmdHideShowQuickKey",
          "cmdClearQuickKey", "txbText", "cmdLoadSaveTextbox_0", "cmdLoadSaveTextbox_1",
          "cmdClearTextbox", "cmdEnlargeTextbox", "cmdSpecifyFile_0", "txbFile_0",
          "cmdSpecifyFile_1", "txbFile_1", "cmdEncryptMessage", "lblQuillon", "cmdHelp", "cmdQuit"},
         Text(Entry::kFileToAppend),
         Text(Entry::kOutputFile)},
        {"optDecrypt",
         {"optDecrypt", "cboLanguage", "cmdQuickKey", "txbQuickKey", "cmdHideShowQuickKey",
          "cmdClearQuickKey", "txbText", "cmdLoadSaveTextbox_1", "cmdClearTextbox",
          "cmdEnlargeTextbox", "cmdSpecifyFile_0", "txbFile_0", "txbFile_1", "cmdDecryptMessage",
          "lblQuillon", "cmdHelp", "cmdQuit"},
         Text(Entry::kInputFile),
         Text(Entry::kAppendedFile)},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.mode);
        Click(s.mode);
        // The timer tick is repeated after every mode change so the labels describe the new mode
        // before they are read.
        w.Clock_Timer();
        ExpectReadable(w);
        EXPECT_EQ(AccessibleText(Find<QLineEdit>("txbFile_0"), QAccessible::Name), s.row0);
        EXPECT_EQ(AccessibleText(Find<QLineEdit>("txbFile_1"), QAccessible::Name), s.row1);
        // The language selector shows the language; a screen reader names it by the label that
        // the toolkit relates to it ("Language:"), as it does for every combo box here.
        QAccessibleInterface* selector =
            QAccessible::queryAccessibleInterface(Find<QComboBox>("cboLanguage"));
        ASSERT_NE(selector, nullptr);
        QStringList labels;
        for (const auto& [other, relation] : selector->relations(QAccessible::Label))
            labels << other->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList{Text(Entry::kLanguageLabel)});
        // The status labels read out the counts.
        EXPECT_EQ(AccessibleText(Find<QLabel>("lblTextbox"), QAccessible::Name),
                  Text(Entry::kTextboxChars).replace(QLatin1Char('2'), QLatin1String("5")));
        EXPECT_EQ(AccessibleText(Find<QLabel>("lblClipboard"), QAccessible::Name),
                  Find<QLabel>("lblClipboard")->text());
        ExpectTabOrder(w, s.tabOrder);
    }
}

TEST_F(Accessibility, WhereTheReceivedFileWentIsReadOut) {
    frmMain& w = Start();
    Send();
    Receive();
    ExpectReadable(w);
    QLineEdit* saved = Find<QLineEdit>("txbFile_1");
    EXPECT_EQ(AccessibleText(saved, QAccessible::Name), Text(Entry::kAppendedSavedAs));
    EXPECT_EQ(AccessibleText(saved, QAccessible::Value),
              Path(QStringLiteral("received/notes.txt")));
    EXPECT_EQ(AccessibleText(Find<QLabel>("lblAppendedFile"), QAccessible::Name),
              Text(Entry::kAppendedSavedAs) + QLatin1Char(':'));
}

TEST_F(Accessibility, ModeOptionsSwitchThroughTheToggleActionAndTheKeyboard) {
    frmMain& w = Start();
    dialogs_.queueChoice(Path(QStringLiteral("work/out.zip")));
    Click("cmdSpecifyFile_1");
    // Each option is switched through its accessibility toggle action, checked to exist first, as
    // a screen reader would do rather than with a mouse click.
    const auto toggle = [](QRadioButton* option) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(option);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr);
        ASSERT_TRUE(face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle(Find<QRadioButton>("optDecrypt"));
    EXPECT_FALSE(w.model().encryptMode);
    // Going to decrypt mode empties the second file box, and going back restores the chosen output
    // path, so that path must be kept across modes.
    EXPECT_TRUE(Find<QLineEdit>("txbFile_1")->text().isEmpty());
    toggle(Find<QRadioButton>("optEncrypt"));
    EXPECT_TRUE(w.model().encryptMode);
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QStringLiteral("work/out.zip")));

    // The arrow keys move between the options and select the one they reach.
    w.show();
    w.activateWindow();
    // Key clicks are sent only after the window is active; otherwise the arrow keys might not
    // reach the focused option.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Find<QRadioButton>("optEncrypt")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Find<QRadioButton>("optEncrypt"), Qt::Key_Right);
    EXPECT_FALSE(w.model().encryptMode);
    QTest::keyClick(Find<QRadioButton>("optDecrypt"), Qt::Key_Left);
    EXPECT_TRUE(w.model().encryptMode);
    EXPECT_EQ(Find<QLineEdit>("txbFile_1")->text(), Path(QStringLiteral("work/out.zip")));

    // Enter on an empty file box chooses its file, as a click on it does.
    QFile file(Path(QStringLiteral("work/notes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    dialogs_.queueChoice(file.fileName());
    // The Return key consumes the choice queued just before it, the same way a click on the box
    // would.
    QTest::keyClick(Find<QLineEdit>("txbFile_0"), Qt::Key_Return);
    EXPECT_EQ(Find<QLineEdit>("txbFile_0")->text(), file.fileName());
}

TEST_F(Accessibility, KeyDialogReadsOutCountChecksumStrengthAndWarning) {
    // The key dialog is built on its own, with a local dialog script and no parent, apart from the
    // main window.
    ScriptedDialogs dialogs;
    frmKeyboardWithDisplay dialog(EnglishText(), dialogs, nullptr);
    dialog.show();
    struct State {
        const char* key;
        QStringList tabOrder;
        bool weak;
    };
    // A short key expects only cmdGenerate and cmdCancel after the box; sixteen repeats of one
    // letter must raise the weak warning; kKey offers Yes and No without the warning.
    const State states[] = {
        {"short", {"txbKey", "cmdGenerate", "cmdCancel"}, false},
        {"aaaaaaaaaaaaaaaa", {"txbKey", "cmdGenerate", "cmdYes", "cmdNo"}, true},
        {kKey, {"txbKey", "cmdGenerate", "cmdYes", "cmdNo"}, false},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.key);
        dialog.txbKey->setText(QString::fromLatin1(s.key));
        ExpectReadable(dialog);
        EXPECT_EQ(AccessibleText(dialog.txbKey, QAccessible::Name), dialog.lblEntertheKey->text());
        EXPECT_EQ(AccessibleText(dialog.lblChecksumIs, QAccessible::Name),
                  dialog.lblChecksumIs->text());
        EXPECT_EQ(dialog.lblWeakKey->isVisible(), s.weak);
        // The checksum and strength checks run only in states where the strength label is shown.
        if (dialog.lblKeyStrength->isVisible()) {
            EXPECT_TRUE(AccessibleText(dialog.lblChecksumIs, QAccessible::Name)
                            .contains(QString::number(dialog.keyChecksum)));
            EXPECT_EQ(AccessibleText(dialog.lblKeyStrength, QAccessible::Name),
                      dialog.lblKeyStrength->text());
        }
        if (s.weak) {
            EXPECT_EQ(AccessibleText(dialog.lblWeakKey, QAccessible::Name), Text(Entry::kWeakKey));
        }
        ExpectTabOrder(dialog, s.tabOrder);
    }
    dialog.hide();
}

TEST_F(Accessibility, RandomnessWindowIsReadAndTabbedThrough) {
    frmMain& w = Start();
    Send();
    frmRandomnessGraphic& plots = w.randomnessWindow();
    // The checks are queued before the click on cmdViewCiphertext and run while the randomness
    // window it opens is up; clicking cmdClose at the end lets that click return.
    QTimer::singleShot(0, [&plots] {
        ExpectReadable(plots);
        EXPECT_TRUE(AccessibleText(plots.lblRandomness[1], QAccessible::Name)
                        .startsWith(Text(Entry::kRandomness)));
        ExpectTabOrder(plots, {"cmdClose"});
        plots.cmdClose->click();
    });
    Click("cmdViewCiphertext");
}

TEST_F(Accessibility, LargeTextboxIsReadAndTabbedThrough) {
    frmMain& w = Start();
    QTest::keyClicks(Find<QPlainTextEdit>("txbText"), QStringLiteral("Hello there"));
    frmLargeTextbox& large = w.largeTextbox();
    // Same pattern as the randomness window: checks queued first, then cmdCancel closes the
    // enlarged box so the click on cmdEnlargeTextbox can return.
    QTimer::singleShot(0, [&large] {
        ExpectReadable(large);
        EXPECT_EQ(AccessibleText(large.cmdCopyToClipboard, QAccessible::Name),
                  Text(Entry::kCopyAll));
        ExpectTabOrder(large, {"txbText", "cmdCopyToClipboard", "cmdSave", "cmdCancel"});
        large.cmdCancel->click();
    });
    Click("cmdEnlargeTextbox");
}

TEST_F(Accessibility, HelpViewerIsReadAndTabbedThrough) {
    frmMain& w = Start();
    Click("cmdHelp");
    frmView& viewer = w.helpViewer();
    // The help viewer is expected to be open as soon as the click returns, so it is checked
    // directly and hidden again afterwards.
    ASSERT_TRUE(viewer.isVisible());
    ExpectReadable(viewer);
    ExpectTabOrder(viewer, {"txbText1", "cmdClose"});
    viewer.hide();
}

} // namespace
