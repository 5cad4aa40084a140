// The windows in the six languages: the language chosen at start-up, a switch at run time that
// leaves no word of the previous language behind, the choice remembered, the help and the
// toolkit's own texts in the same language.
#include "FormsTestSupport.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmLargeTextbox.h"
#include "forms/frmMain.h"
#include "forms/frmRandomnessGraphic.h"
#include "forms/frmView.h"
#include "text/LanguageChoice.h"
#include "text/TextEntries.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

// The same key is typed into the key dialog by SetKey, and it is long enough to be accepted.
constexpr const char* kKey = "Quiet harbour at seven, bring the blue map";
// The entries a lookup can return lie below this number.
constexpr int kEntriesBelow = 1000;

// The program text in one language.
const ProgramText& TextIn(int language) {
    // The texts are loaded once, one for each entry of kLanguages, in that order. language is used
    // as a position in that list, so it must lie within it and match each entry's index.
    static std::vector<std::unique_ptr<ProgramText>> texts;
    if (texts.empty()) {
        for (const LanguageInfo& info : kLanguages) {
            auto text = std::make_unique<ProgramText>(TestUtilpack());
            ScriptedDialogs dialogs;
            EXPECT_TRUE(text->LoadProgramText(TestProgramFolder(), "slp.dat", dialogs));
            text->SetLanguageIndex(info.index);
            texts.push_back(std::move(text));
        }
    }
    return *texts[std::size_t(language)];
}

QString TextOf(int language, Entry entry) {
    return TextIn(language).GetProgramText(entry);
}

// Every word a window shows or says: captions, titles, tool tips, accessible names.
QStringList WordsOf(const QWidget& window) {
    // The window's own title comes first. Tool tips and accessible names follow for the window and
    // every control in it.
    QStringList words{window.windowTitle()};
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // The window is put at the front so its own tool tip and accessible names are collected too.
    // const_cast is needed only because the list holds non-const pointers.
    widgets.prepend(const_cast<QWidget*>(&window));
    for (const QWidget* widget : widgets) {
        if (widget != &window && widget->isWindow()) continue; // another window, walked on its own
        words << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            words << button->text();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) words << label->text();
    }
    // Unset tool tips and names are empty strings, which are removed so they do not count as
    // words.
    words.removeAll(QString());
    return words;
}

class LanguageWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("temp")));
        // Removing the settings file means no earlier pick can override the locale being tested.
        QFile::remove(SettingsFilePath());
        qunsetenv("LANGUAGE");
    }
    void TearDown() override {
        window_.reset();
        QFile::remove(SettingsFilePath());
        // LC_MESSAGES goes back to the value main sets for the run, because tests here change the
        // locale.
        qputenv("LC_MESSAGES", "C.UTF-8");
        qunsetenv("LANGUAGE");
    }

    frmMain& Start() {
        // The old window is destroyed before the new one is built, so only one exists at a time.
        window_.reset();
        MainWindowSetup setup;
        setup.dialogs = &dialogs_;
        setup.tempBase = root_.filePath(QStringLiteral("temp"));
        window_ = std::make_unique<frmMain>(setup);
        EXPECT_TRUE(window_->Form_Load());
        return *window_;
    }

    void SetKey() {
        // The key dialog is answered from the event loop after the quick-key button has opened it.
        QTimer::singleShot(0, [this] {
            frmKeyboardWithDisplay& dialog = window_->keyDialog();
            QTest::keyClicks(dialog.txbKey, QString::fromLatin1(kKey));
            QTest::mouseClick(dialog.cmdYes, Qt::LeftButton);
        });
        ClickControl(*window_, "cmdQuickKey");
    }

    // The language the user picks in the selector.
    void Pick(int language) {
        QComboBox* selector = FindControl<QComboBox>(*window_, "cboLanguage");
        // The selector stores each language's index as item data, so findData turns the index into
        // the row to select.
        selector->setCurrentIndex(selector->findData(language));
    }

    QList<QWidget*> Windows() const {
        return {window_.get(), &window_->keyDialog(), &window_->largeTextbox(),
                &window_->randomnessWindow(), &window_->helpViewer()};
    }

    QTemporaryDir root_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmMain> window_;
};

TEST_F(LanguageWindowTest, StartsInTheLocalesLanguage) {
    const struct {
        const char* variable;
        const char* value;
        int language;
    } cases[] = {
        {"LC_MESSAGES", "C.UTF-8", 0},     {"LC_MESSAGES", "de_DE.UTF-8", 1},
        {"LC_MESSAGES", "es_AR.UTF-8", 2}, {"LANGUAGE", "pt_BR:en", 3},
        {"LC_MESSAGES", "it_IT.UTF-8", 4}, {"LC_MESSAGES", "fr_BE.UTF-8", 5},
        {"LC_MESSAGES", "ja_JP.UTF-8", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        // Both variables are reset before each case, so the previous case's value cannot linger.
        qputenv("LC_MESSAGES", "C.UTF-8");
        qunsetenv("LANGUAGE");
        qputenv(c.variable, c.value);
        frmMain& window = Start();
        EXPECT_EQ(FindControl<QComboBox>(window, "cboLanguage")->currentData().toInt(), c.language);
        EXPECT_EQ(window.cmdQuit->text(), TextOf(c.language, Entry::kQuit));
        EXPECT_EQ(window.cmdEncryptMessage->text(), TextOf(c.language, Entry::kEncryptButton));
        // Starting is no choice: nothing is remembered.
        EXPECT_FALSE(QFile::exists(SettingsFilePath()));
    }
}

TEST_F(LanguageWindowTest, TheSelectorNamesEachLanguageInItsOwnWords) {
    frmMain& window = Start();
    QComboBox* selector = FindControl<QComboBox>(window, "cboLanguage");
    QStringList names;
    for (int i = 0; i < selector->count(); ++i) names << selector->itemText(i);
    EXPECT_EQ(names,
              QStringList({"English", "Deutsch", "Español", "Português", "Italiano", "Français"}));
    EXPECT_EQ(FindControl<QLabel>(window, "lblLanguage")->buddy(), selector);
}

TEST_F(LanguageWindowTest, ASwitchLeavesNoWordOfThePreviousLanguage) {
    Start();
    SetKey();
    ClickControl(*window_, "cmdHideShowQuickKey");
    QTest::keyClicks(window_->txbText, QStringLiteral("A message to look at."));
    // The randomness window with figures in it, and the key dialog with a key typed.
    RandomnessReport& report = window_->report();
    report.FillPlaintextPanel(QByteArray(300, 'a'));
    report.FillCiphertextPanel(root_.filePath("out.zip"), QByteArray(300, 'b'));
    window_->randomnessWindow().ShowReport();
    window_->keyDialog().txbKey->setText(QString::fromLatin1(kKey));

    // Each step switches from the previous language, so this list covers eight switches, including
    // a return to English and a jump from 5 to 1.
    const int order[] = {0, 1, 2, 3, 4, 5, 0, 5, 1};
    for (std::size_t step = 1; step < std::size(order); ++step) {
        const int from = order[step - 1];
        const int to = order[step];
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(from).arg(to).toStdString());
        // The words of the language left that the new one says otherwise.
        QSet<QString> newWords;
        QSet<QString> oldWords;
        // The words of the old language are collected, minus any the new language also uses. A
        // word spelled the same in both is therefore not flagged.
        for (int entry = 1; entry < kEntriesBelow; ++entry) {
            newWords.insert(TextOf(to, Entry(entry)));
            oldWords.insert(TextOf(from, Entry(entry)));
        }
        oldWords.subtract(newWords);
        // Empty entries are removed, so a blank caption is never reported as an old word.
        oldWords.remove(QString());
        Pick(to);
        for (const QWidget* window : Windows()) {
            for (QString word : WordsOf(*window)) {
                // The shortcut marker is removed, because program text entries do not carry it.
                word.remove(QLatin1Char('&'));
                EXPECT_FALSE(oldWords.contains(word))
                    << window->objectName().toStdString() << ": " << word.toStdString();
            }
        }
        // The key was hidden before the loop, so the button must offer to show it after every
        // switch.
        EXPECT_EQ(window_->cmdHideShowQuickKey->text(), TextOf(to, Entry::kShowKey));
        EXPECT_EQ(window_->randomnessWindow().cmdClose->text(),
                  TextOf(to, Entry::kCloseRandomness));
    }
}

TEST_F(LanguageWindowTest, TheKeyButtonSaysShowOrHideInEveryLanguage) {
    Start();
    SetKey();
    for (const LanguageInfo& language : kLanguages) {
        SCOPED_TRACE(language.code);
        Pick(language.index);
        // Shown: the button offers to hide it, and hides it.
        EXPECT_EQ(window_->cmdHideShowQuickKey->text(), TextOf(language.index, Entry::kHideKey));
        EXPECT_EQ(window_->txbQuickKey->text(), QString::fromLatin1(kKey));
        ClickControl(*window_, "cmdHideShowQuickKey");
        EXPECT_TRUE(window_->txbQuickKey->text().isEmpty());
        // Hidden across a switch: the button still offers to show it, and shows it.
        Pick(language.index == 5 ? 0 : language.index + 1);
        Pick(language.index);
        EXPECT_EQ(window_->cmdHideShowQuickKey->text(), TextOf(language.index, Entry::kShowKey));
        ClickControl(*window_, "cmdHideShowQuickKey");
        EXPECT_EQ(window_->txbQuickKey->text(), QString::fromLatin1(kKey));
        EXPECT_EQ(window_->cmdHideShowQuickKey->text(), TextOf(language.index, Entry::kHideKey));
    }
}

TEST_F(LanguageWindowTest, WhereTheReceivedFileWentIsSaidAgainInTheNewLanguage) {
    Start();
    SetKey();
    for (const char* folder : {"work", "received"})
        ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(folder)));
    QFile notes(root_.filePath("work/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray("appended notes, long enough to be measured. ").repeated(4));
    notes.close();
    QTest::keyClicks(window_->txbText, QStringLiteral("A message with notes."));
    // Queued choices answer the choosers in the order they are asked: the file to append, the
    // output file, the input file, then the folder for the received file.
    dialogs_.queueChoice(root_.filePath("work/notes.txt"));
    ClickControl(*window_, "cmdSpecifyFile_0");
    dialogs_.queueChoice(root_.filePath("work/out.zip"));
    ClickControl(*window_, "cmdSpecifyFile_1");
    ClickControl(*window_, "cmdEncryptMessage");
    ClickControl(*window_, "optDecrypt");
    dialogs_.queueChoice(root_.filePath("work/out.zip"));
    ClickControl(*window_, "cmdSpecifyFile_0");
    dialogs_.queueChoice(root_.filePath("received"));
    ClickControl(*window_, "cmdDecryptMessage");
    ASSERT_TRUE(QFile::exists(root_.filePath("received/notes.txt")));

    Pick(1);
    const QString savedAs = TextOf(1, Entry::kAppendedSavedAs);
    // The label adds a colon to the entry, while the accessible name uses the entry as it is.
    EXPECT_EQ(window_->lblAppendedFile->text(), savedAs + QLatin1Char(':'));
    EXPECT_EQ(window_->txbFile[1]->accessibleName(), savedAs);
    EXPECT_EQ(window_->txbFile[1]->text(), root_.filePath("received/notes.txt"));
}

TEST_F(LanguageWindowTest, APickedLanguageIsRememberedAndWinsOverTheLocale) {
    Start();
    Pick(4);
    // Picking a language writes the settings file at once.
    EXPECT_TRUE(QFile::exists(SettingsFilePath()));
    EXPECT_TRUE(SettingsFilePath().endsWith(QStringLiteral("/Sealpost/Sealpost.conf")))
        << SettingsFilePath().toStdString();
    // The file lies under the settings folder that main sets up for the run, not under the user's.
    EXPECT_TRUE(SettingsFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    window_.reset();

    // The locale now says French, but the remembered Italian (4) must still win.
    qputenv("LC_MESSAGES", "fr_FR.UTF-8");
    frmMain& window = Start();
    EXPECT_EQ(FindControl<QComboBox>(window, "cboLanguage")->currentData().toInt(), 4);
    EXPECT_EQ(window.cmdHelp->text(), TextOf(4, Entry::kHelp));
}

TEST_F(LanguageWindowTest, HelpIsShownInTheCurrentLanguage) {
    Start();
    Pick(1);
    ClickControl(*window_, "cmdHelp");
    frmView& viewer = window_->helpViewer();
    // Form_Activate is called directly, so the help text is loaded without relying on real window
    // activation.
    viewer.Form_Activate();
    EXPECT_TRUE(viewer.helpFile.endsWith(QStringLiteral("/slp_help.de.txt")));
    QFile german(viewer.helpFile);
    ASSERT_TRUE(german.open(QIODevice::ReadOnly));
    // The help file's first line, trimmed, must open the text shown in the viewer.
    const QString firstLine = QString::fromUtf8(german.readLine()).trimmed();
    EXPECT_TRUE(viewer.txbText1->toPlainText().startsWith(firstLine));
    EXPECT_EQ(viewer.cmdClose->text(), TextOf(1, Entry::kCloseRandomness));
    // The open help turns to the new language's help at a switch.
    Pick(5);
    EXPECT_TRUE(viewer.helpFile.endsWith(QStringLiteral("/slp_help.fr.txt")));
    // After the switch to French, the viewer no longer starts with the German first line.
    EXPECT_FALSE(viewer.txbText1->toPlainText().startsWith(firstLine));
    viewer.hide();
}

TEST_F(LanguageWindowTest, TheToolkitsOwnTextsFollowTheLanguage) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The check needs the toolkit's own German translation file. Without it, the test is skipped
    // and not failed.
    if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "the toolkit's translations (qt6-translations-l10n) are not installed in "
                     << folder.toStdString();
    Start();
    // "Cancel" in the QPlatformTheme context is a standard button text that the toolkit's
    // translations cover.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    Pick(1);
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
    Pick(5);
    EXPECT_EQ(cancel(), QStringLiteral("Annuler"));
    // Switching back to English must restore the untranslated text.
    Pick(0);
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

} // namespace
