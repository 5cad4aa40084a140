/*
 * Tests the window that shows a main plain-text box enlarged. The fixture builds a 900x700 main
 * window holding one QPlainTextEdit with a three-line letter, builds frmLargeTextbox over that box
 * and counts the box's textChanged signals. Each test shows the large window and drives it through
 * its buttons or the select helper. It then checks the captions, the clipboard contents, what
 * reaches the main box and the geometry. Save writes the edits back and fires exactly one change,
 * while Close and the title bar leave the main box untouched.
 */
#include "FormsTestSupport.h"
#include "forms/FormGeometry.h"
#include "forms/frmLargeTextbox.h"
#include "text/TextEntries.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

class LargeTextbox : public ::testing::Test {
  protected:
    LargeTextbox() {
        auto* layout = new QVBoxLayout(&mainWindow_);
        layout->addWidget(mainText_);
        mainWindow_.resize(900, 700);
        mainText_->setPlainText("Dear Anna,\nthe keys are ready.\nBen");
        // Connected after setPlainText, so the starting text is not counted and mainChanges_
        // counts only what the large window writes back.
        QObject::connect(mainText_, &QPlainTextEdit::textChanged, [this] { ++mainChanges_; });
    }
    // English program text for an entry, compared with button captions and the title.
    QString text(auto entry) const { return EnglishText().GetProgramText(entry); }
    // Selects characters [from, to) of the large textbox.
    void select(int from, int to) {
        // The anchor goes at from and the position at to, so from equal to to leaves no selection,
        // as in select(3, 3).
        QTextCursor cursor = window_.txbText->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        window_.txbText->setTextCursor(cursor);
    }

    // Declaration order matters: mainWindow_ must exist before mainText_ is parented to it, and
    // mainText_ before window_, which takes it by reference.
    QWidget mainWindow_;
    QPlainTextEdit* mainText_ = new QPlainTextEdit(&mainWindow_);
    frmLargeTextbox window_{*mainText_, EnglishText(), &mainWindow_};
    int mainChanges_ = 0;
};

TEST_F(LargeTextbox, ShowingTakesTheMainTextAndItsReadOnlyState) {
    // Both read-only states run on one window; Cancel hides it between passes so that each show
    // reads the main box again.
    for (const bool readOnly : {false, true}) {
        mainText_->setReadOnly(readOnly);
        window_.show();
        EXPECT_EQ(window_.txbText->toPlainText(), mainText_->toPlainText());
        EXPECT_EQ(window_.txbText->isReadOnly(), readOnly);
        EXPECT_EQ(window_.txbText->textCursor().position(), 0);
        EXPECT_EQ(window_.cmdCopyToClipboard->text(), text(Entry::kCopyAll));
        EXPECT_EQ(window_.cmdSave->text(), text(Entry::kSaveLargeText));
        EXPECT_EQ(window_.cmdCancel->text(), "Close");
        window_.cmdCancel->click();
    }
}

TEST_F(LargeTextbox, CopyCaptionFollowsTheSelection) {
    window_.show();
    // Measured with no selection, while the caption is still the copy-all one.
    const int narrow = window_.cmdCopyToClipboard->width();
    // Characters 5 to 8 of "Dear Anna,..." are "Anna".
    select(5, 9);
    EXPECT_EQ(window_.cmdCopyToClipboard->text(), text(Entry::kCopySelection));
    EXPECT_GT(window_.cmdCopyToClipboard->width(), narrow);
    EXPECT_LT(window_.cmdCopyToClipboard->geometry().right(), window_.cmdSave->geometry().left())
        << "the wider copy button does not run into Save";
    // An empty selection counts as none, so the caption and the width return to their first
    // values.
    select(3, 3);
    EXPECT_EQ(window_.cmdCopyToClipboard->text(), text(Entry::kCopyAll));
    EXPECT_EQ(window_.cmdCopyToClipboard->width(), narrow);
}

TEST_F(LargeTextbox, CopiesTheSelectionOrAllText) {
    // The case with from equal to to has no selection, so the whole text is copied.
    const struct {
        int from, to;
        const char* copied;
    } cases[] = {
        {0, 0, "Dear Anna,\nthe keys are ready.\nBen"},
        {5, 9, "Anna"},
        {5, 14, "Anna,\nthe"}, // a line break, not a paragraph separator
    };
    window_.show();
    for (const auto& c : cases) {
        select(c.from, c.to);
        window_.cmdCopyToClipboard->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
        // Copying clears the selection, which is why each case selects afresh and the caption is
        // back to copy-all.
        EXPECT_FALSE(window_.txbText->textCursor().hasSelection());
        EXPECT_EQ(window_.cmdCopyToClipboard->text(), text(Entry::kCopyAll));
    }
}

TEST_F(LargeTextbox, SaveHandsTheEditsBack) {
    window_.show();
    window_.txbText->setPlainText("Edited in the large window");
    window_.cmdSave->click();
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(mainText_->toPlainText(), "Edited in the large window");
    // Saving must go through the main box's text so its own handler fires, exactly once.
    EXPECT_EQ(mainChanges_, 1) << "the main textbox's change handler runs";
}

TEST_F(LargeTextbox, CloseAndTheTitleBarDropTheEdits) {
    const QString original = mainText_->toPlainText();
    // Both ways of closing are tried: the Cancel button and close(), which stands for the title
    // bar.
    for (const bool titleBar : {false, true}) {
        window_.show();
        window_.txbText->setPlainText("Edits to drop");
        if (titleBar)
            window_.close();
        else
            window_.cmdCancel->click();
        EXPECT_FALSE(window_.isVisible());
        EXPECT_EQ(mainText_->toPlainText(), original);
        window_.show();
        EXPECT_EQ(window_.txbText->toPlainText(), original) << "the next showing starts afresh";
        window_.hide();
    }
    // Neither way of closing wrote to the main box.
    EXPECT_EQ(mainChanges_, 0);
}

TEST_F(LargeTextbox, IsATitledRealEnlargementOnTheScreen) {
    // However small the main window, the large one takes two thirds of the screen's area.
    mainWindow_.resize(640, 300);
    mainWindow_.show();
    window_.show();
    EXPECT_EQ(window_.windowTitle(), text(Entry::kEnlargeTextbox));
    const QRect available = mainWindow_.screen()->availableGeometry();
    const QRect shown = window_.geometry();
    // 0.65 leaves a little slack below two thirds of the available area.
    EXPECT_GE(double(shown.width()) * shown.height(),
              0.65 * double(available.width()) * available.height())
        << shown.width() << "x" << shown.height();
    EXPECT_TRUE(available.contains(window_.frameGeometry()));
    // The text area must be more than one and a half times the main box's height.
    EXPECT_GT(window_.txbText->height(), mainText_->height() * 3 / 2);
}

TEST_F(LargeTextbox, KeepsItsLeastSizeAndButtonRow) {
    window_.show();
    // Asking for 10x10 is clamped to the least size, 9000 by 4000 twips as converted by TwipsX and
    // TwipsY for this window.
    window_.resize(10, 10);
    EXPECT_EQ(window_.width(), TwipsX(window_, 9000));
    EXPECT_EQ(window_.height(), TwipsY(window_, 4000));
    const QRect text = window_.txbText->geometry();
    const QRect copy = window_.cmdCopyToClipboard->geometry();
    const QRect save = window_.cmdSave->geometry();
    const QRect close = window_.cmdCancel->geometry();
    // The button row lines up with the text area's edges, sits below it and runs copy, save, close
    // from left to right.
    EXPECT_EQ(copy.left(), text.left());
    EXPECT_EQ(close.right(), text.right());
    EXPECT_GT(copy.top(), text.bottom());
    EXPECT_EQ(save.top(), copy.top());
    EXPECT_EQ(close.top(), copy.top());
    EXPECT_LT(copy.right(), save.left());
    EXPECT_LT(save.right(), close.left());
    EXPECT_LE(close.bottom(), window_.height());
}

TEST_F(LargeTextbox, CopiedTextIsMarkedSecretForClipboardManagers) {
    window_.show();
    window_.cmdCopyToClipboard->click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), mainText_->toPlainText());
    // Besides the plain text, the clipboard data carries x-kde-passwordManagerHint set to secret.
    EXPECT_EQ(data->data("x-kde-passwordManagerHint"), "secret");
}

} // namespace
