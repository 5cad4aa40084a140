/*
 * Tests the key entry dialog using the English program text: the count and checksum labels as a
 * key is typed, which buttons are offered for too-short and valid keys, how Yes tidies or refuses
 * a key, generated keys, the strength and weak-key labels, and the layout. gtest builds a new
 * fixture for each test, so each test gets a fresh dialog and a counter of its keyConfirmed
 * signal. ScriptedDialogs records messages and dialog calls instead of showing them, and the tests
 * inspect those records. The last tests reach the dialog through the main window, where a queued
 * lambda answers it.
 */
#include "FormsTestSupport.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmMain.h"
#include "key/KeyChecksum.h"
#include "key/KeyMaterial.h"
#include "key/KeyStrength.h"
#include "text/TextEntries.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class KeyDialog : public ::testing::Test {
  protected:
    KeyDialog() {
        // The count of keyConfirmed signals. It must reach 1 after an accepted Yes and stay 0
        // after No or a refusal.
        QObject::connect(&dialog_, &frmKeyboardWithDisplay::keyConfirmed, [this] { ++confirmed_; });
    }
    // The auto parameter makes this a template, so it takes whatever entry type GetProgramText
    // accepts.
    QString text(auto entry) const { return EnglishText().GetProgramText(entry); }
    // isHidden reflects the control's own state. isVisible would be false for every child while
    // the dialog itself is not shown.
    bool shown(const QWidget* control) const { return !control->isHidden(); }

    ScriptedDialogs dialogs_;
    frmKeyboardWithDisplay dialog_{EnglishText(), dialogs_, nullptr};
    int confirmed_ = 0;
};

TEST_F(KeyDialog, CountsSignificantCharactersAndOffersValidKeys) {
    // 16 characters repeated four times give 64 characters, the most the field holds.
    const QString of64 = QString("0123456789abcdef").repeated(4);
    // Whitespace is not counted: " a b c d e f g h i j k l m n o " has 15 significant characters.
    // Sixteen is the first count accepted, so "abcd efgh\r\nijkl mnop" gets a checksum.
    const struct {
        QString key;
        QString label; // "" = the checksum label
    } cases[] = {
        {"", "0 " + text(Entry::kSignificantChars)},
        {"a", "1 " + text(Entry::kSignificantChar)},
        {" a ", "1 " + text(Entry::kSignificantChar)},
        {"abcdefghijklmno", "15 " + text(Entry::kSignificantChars)},
        {" a b c d e f g h i j k l m n o ", "15 " + text(Entry::kSignificantChars)},
        {"abcdefgh\r\nijklmno\t", "15 " + text(Entry::kSignificantChars)},
        {"abcdefghijklmnop", ""},
        {"abcd efgh\r\nijkl mnop", ""},
        {of64, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        dialog_.txbKey->setText(c.key);
        const bool valid = c.label.isEmpty();
        if (valid) {
            EXPECT_EQ(dialog_.keyChecksum, KeyChecksum(c.key));
            EXPECT_EQ(dialog_.lblChecksumIs->text(),
                      text(Entry::kKeyChecksum) + QString::number(KeyChecksum(c.key)));
        } else {
            EXPECT_EQ(dialog_.lblChecksumIs->text(), c.label);
        }
        EXPECT_EQ(shown(dialog_.cmdYes), valid);
        EXPECT_EQ(shown(dialog_.cmdNo), valid);
        EXPECT_EQ(shown(dialog_.lblUseThisKey), valid);
        // Cancel appears only for a key that is not yet valid, and Yes, No and the question only
        // for a valid one, so the two sets never show together.
        EXPECT_EQ(shown(dialog_.cmdCancel), !valid);
        EXPECT_TRUE(shown(dialog_.lblChecksumIs));
        EXPECT_EQ(dialog_.lblEntertheKey->text(), text(Entry::kEnterTheKey));
    }
}

TEST_F(KeyDialog, FieldHoldsAtMostTheLongestKey) {
    // 70 characters are typed and 64 kept, which is still enough for Yes to be offered.
    dialog_.txbKey->setText(QString(70, QLatin1Char('k')));
    EXPECT_EQ(dialog_.keyText().size(), 64);
    EXPECT_TRUE(shown(dialog_.cmdYes));
}

TEST_F(KeyDialog, CaptionsComeFromTheProgramText) {
    EXPECT_EQ(dialog_.cmdYes->text(), text(Entry::kKeyDialogYes));
    EXPECT_EQ(dialog_.cmdNo->text(), text(Entry::kKeyDialogNo));
    EXPECT_EQ(dialog_.cmdCancel->text(), "Close");
    EXPECT_EQ(dialog_.lblUseThisKey->text(), text(Entry::kUseThisKey));
    EXPECT_EQ(dialog_.txbKey->font().family(), "Courier New");
}

TEST_F(KeyDialog, EachShowingStartsWithoutConfirmation) {
    // Stale values are set first. Showing the dialog must clear useThisKey and apply maxKeyLength
    // as the field's limit.
    dialog_.useThisKey = true;
    dialog_.maxKeyLength = 40;
    dialog_.txbKey->setText("abcdefghijklmnopq");
    dialog_.show();
    EXPECT_FALSE(dialog_.useThisKey);
    EXPECT_EQ(dialog_.txbKey->maxLength(), 40);
    // 17 is the length of "abcdefghijklmnopq".
    EXPECT_EQ(dialog_.txbKey->cursorPosition(), 17) << "the cursor is at the end";
    dialog_.cmdNo->click();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_FALSE(dialog_.useThisKey);
    EXPECT_EQ(confirmed_, 0);
}

TEST_F(KeyDialog, YesKeepsTheKeyWithoutOuterAndDoubledSpaces) {
    dialog_.show();
    // Leading and trailing spaces are dropped and runs of spaces become one: "  abcd  efgh   ijkl
    // mnop  " is kept as "abcd efgh ijkl mnop".
    dialog_.txbKey->setText("  abcd  efgh   ijkl mnop  ");
    dialog_.cmdYes->click();
    EXPECT_EQ(dialog_.keyText(), "abcd efgh ijkl mnop");
    EXPECT_TRUE(dialog_.useThisKey);
    EXPECT_EQ(confirmed_, 1);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(KeyDialog, YesRefusesCharactersTheEngineKeyCannotTellApart) {
    dialog_.show();
    // The Greek letters count as significant, so Yes is offered, but they are refused once Yes is
    // pressed.
    const QString key = QString::fromUtf8("αβγδ abcdefghijklmnop γ");
    dialog_.txbKey->setText(key);
    ASSERT_TRUE(shown(dialog_.cmdYes));
    dialog_.cmdYes->click();

    const auto messages = dialogs_.messages();
    ASSERT_EQ(messages.size(), 1u);
    // Each refused character is listed once, in order of first appearance: γ appears twice in the
    // key but once in the message.
    EXPECT_EQ(messages[0].text, text(Entry::kKeyCharsWithoutByte) + QString::fromUtf8(" αβγδ"));
    EXPECT_EQ(messages[0].title, dialog_.windowTitle());
    EXPECT_FALSE(messages[0].title.isEmpty());
    EXPECT_EQ(messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(dialog_.keyText(), key) << "the key is left for the user to mend";
    EXPECT_FALSE(dialog_.useThisKey);
    EXPECT_EQ(confirmed_, 0);
    EXPECT_TRUE(dialog_.isVisible());
}

TEST_F(KeyDialog, GenerateFillsInAKeyThatCanBeConfirmedAtOnce) {
    dialog_.show();
    dialog_.cmdGenerate->click();
    const QString key = dialog_.keyText();
    // Eight groups of four characters separated by spaces, from an alphabet of 32 symbols that
    // leaves out I, O, 0 and 1. At 5 bits a symbol, 32 characters give the 160 bits the strength
    // label reports.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{4}( [A-HJ-NP-Z2-9]{4}){7}$"))
                    .match(key)
                    .hasMatch())
        << key.toStdString();
    EXPECT_EQ(dialog_.lblChecksumIs->text(),
              text(Entry::kKeyChecksum) + QString::number(KeyChecksum(key)));
    EXPECT_EQ(dialog_.lblKeyStrength->text(),
              text(Entry::kKeyStrength) + " 160 " + text(Entry::kKeyStrengthBits));
    EXPECT_TRUE(shown(dialog_.lblKeyStrength));
    EXPECT_FALSE(shown(dialog_.lblWeakKey));
    // Focus can be checked only when the dialog is the active window, which a platform without
    // real windows may not make it.
    EXPECT_TRUE(dialog_.txbKey->hasFocus() || !dialog_.isActiveWindow());
    dialog_.cmdGenerate->click();
    EXPECT_NE(dialog_.keyText(), key) << "each press makes a new key";

    const QString confirmed = dialog_.keyText();
    dialog_.cmdYes->click();
    EXPECT_TRUE(dialog_.useThisKey);
    EXPECT_EQ(dialog_.keyText(), confirmed);
    EXPECT_EQ(confirmed_, 1);
    EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(KeyDialog, StrengthStandsBesideEveryAllowedKeyAndWeakTypedKeysAreWarnedAbout) {
    dialog_.show();
    const struct {
        QString key;
        bool allowed;
        bool weak;
    } cases[] = {
        {"abcdefghijklmno", false, false}, // too short: no checksum, no strength
        {"passwordpassword", true, true},
        {"correct horse battery staple", true, true},
        {"Quiet harbour at seven, bring the blue map", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        dialog_.txbKey->setText(c.key);
        EXPECT_EQ(shown(dialog_.lblKeyStrength), c.allowed);
        EXPECT_EQ(shown(dialog_.lblWeakKey), c.weak);
        // A weak key is still offered: the warning does not refuse it.
        EXPECT_EQ(shown(dialog_.cmdYes), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(dialog_.lblKeyStrength->text(),
                      KeyStrengthText(EnglishText(), TypedKeyBits(c.key)));
        }
    }
    EXPECT_EQ(dialog_.lblWeakKey->text(), text(Entry::kWeakKey));

    // An edited generated key is a typed key; the next showing forgets the generated one.
    dialog_.cmdGenerate->click();
    const QString generated = dialog_.keyText();
    // Dropping the last character makes the key a typed one, so its strength comes from
    // TypedKeyBits.
    const QString edited = generated.left(generated.size() - 1);
    dialog_.txbKey->setText(edited);
    EXPECT_EQ(dialog_.lblKeyStrength->text(), KeyStrengthText(EnglishText(), TypedKeyBits(edited)));
    // The generated key in lower case still reports the full 160 bits.
    dialog_.txbKey->setText(generated.toLower());
    EXPECT_EQ(dialog_.lblKeyStrength->text(), KeyStrengthText(EnglishText(), 160));
    // Hiding and showing the dialog forgets which key was generated, so the same text is now rated
    // as typed.
    dialog_.hide();
    dialog_.show();
    EXPECT_EQ(dialog_.lblKeyStrength->text(),
              KeyStrengthText(EnglishText(), TypedKeyBits(generated)));

    // A key flagged as weak is still accepted, with no message.
    dialog_.txbKey->setText("passwordpassword");
    dialog_.cmdYes->click();
    EXPECT_TRUE(dialog_.useThisKey);
    EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(KeyDialog, NoControlOverlapsAnotherAndNoCaptionIsCutOff) {
    dialog_.show();
    // This key is allowed and weak, so both the strength label and the weak-key warning are shown.
    dialog_.txbKey->setText("passwordpassword"); // every control of the dialog is shown
    QList<QWidget*> controls;
    // Only direct children of the dialog are taken, so every geometry is in the dialog's own
    // coordinates.
    for (QWidget* control : dialog_.findChildren<QWidget*>())
        if (control->isVisible() && !control->isWindow() && control->parentWidget() == &dialog_)
            controls.append(control);
    ASSERT_GE(controls.size(), 8);
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(dialog_.rect().contains(control->geometry()));
        if (qobject_cast<QLabel*>(control) || qobject_cast<QPushButton*>(control)) {
            // A label or button at least as wide as its size hint shows its whole caption.
            EXPECT_GE(control->width(), control->sizeHint().width());
        }
        for (QWidget* other : controls) {
            if (other == control) continue;
            EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                << other->objectName().toStdString();
        }
    }
}

// The main window colours every label it holds, the dialog's among them.
TEST(KeyDialogOfTheWindow, WarnsAboutAWeakKeyInRed) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ScriptedDialogs dialogs;
    MainWindowSetup setup;
    setup.dialogs = &dialogs;
    setup.tempBase = temp.path();
    frmMain window(setup);
    ASSERT_TRUE(window.Form_Load());
    QColor warning;
    bool warned = false;
    // The lambda runs from the event loop once cmdQuickKey_Click has shown the dialog. It reads
    // the warning label, then presses No, and the results are checked after the call returns.
    QTimer::singleShot(0, [&] {
        frmKeyboardWithDisplay& dialog = window.keyDialog();
        dialog.txbKey->setText("passwordpassword");
        warned = dialog.lblWeakKey->isVisible();
        warning = dialog.lblWeakKey->palette().color(QPalette::WindowText);
        dialog.cmdNo->click();
    });
    window.cmdQuickKey_Click();
    EXPECT_TRUE(warned);
    // Any strong red passes: the red channel must be high and the green and blue channels low,
    // with no exact colour required.
    EXPECT_GT(warning.red(), 128);
    EXPECT_LT(warning.green(), 64);
    EXPECT_LT(warning.blue(), 64);
}

// The window and the tool agree: characters the key rule would drop are refused with the same
// message, and an accent typed as a letter and a combining mark is kept composed.
TEST_F(KeyDialog, YesRefusesDroppedCharactersAndKeepsTheKeyComposed) {
    dialog_.show();
    // The en dash and em dash count towards the length, so Yes is offered, but they are refused
    // and listed in the message.
    dialog_.txbKey->setText(QString::fromUtf8("correct–horse—battery"));
    ASSERT_TRUE(shown(dialog_.cmdYes));
    dialog_.cmdYes->click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text,
              text(Entry::kKeyCharsWithoutByte) + QString::fromUtf8(" –—"));
    EXPECT_FALSE(dialog_.useThisKey);

    // Each accented letter is typed as a letter followed by a combining mark. The kept key holds
    // the single composed characters.
    dialog_.txbKey->setText(QString::fromUtf8("cafe\u0301 cre\u0300me brule\u0301e"));
    dialog_.cmdYes->click();
    EXPECT_TRUE(dialog_.useThisKey);
    EXPECT_EQ(dialog_.keyText(), QString::fromUtf8("café crème brulée"));
    // The message count is still one, so the second, accepted key raised no new message.
    EXPECT_EQ(dialogs_.messages().size(), 1u);
}

} // namespace
