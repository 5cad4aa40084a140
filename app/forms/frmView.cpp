/*
 * Builds the viewer window and, on each activation, reads helpFile, decodes it through the code
 * page and puts it into the read-only textbox, cut between notes when long. The event override
 * runs Form_Activate on every WindowActivate, with activating_ set so that a message box opened
 * from inside it cannot start a second read. ReportError shows the message and then hides the
 * window. Form_Resize lays out the textbox and the centred button from twip sizes, and runs from
 * the constructor, each activation and each resize.
 */
#include "forms/frmView.h"

#include "files/FileIo.h"
#include "forms/FormGeometry.h"
#include "text/CodePage.h"
#include "text/UserDialogs.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <cerrno>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kHeadNote =
    QStringLiteral("NOTE: This file is too large to display entirely in this textbox.") + kCrLf +
    QStringLiteral("To view the entire contents of the file load it into NotePad,") + kCrLf +
    QStringLiteral("WordPad or some other text editor.") + kCrLf + kCrLf;
const QString kTailNote =
    QStringLiteral("NOTE: Entire contents of file have not been displayed.") + kCrLf;

// Sizes in twips.
constexpr int kClientWidth = 11670;
constexpr int kClientHeight = 6660;
constexpr int kMinWidth = 4000;
constexpr int kMinHeight = 3000;
constexpr int kMargin = 105;
constexpr int kTextboxHeightLess = 900;
constexpr int kButtonGap = 100;
constexpr int kButtonWidth = 2220;
constexpr int kButtonHeight = 330;

} // namespace

frmView::frmView(UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmView"));
    setWindowTitle(QStringLiteral("Viewing"));
    setFont(LabelFont());
    txbText1 = new QPlainTextEdit(this);
    NameControl(*txbText1, QStringLiteral("txbText1"), QStringLiteral("File text"));
    txbText1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txbText1->setReadOnly(true);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setFont(SizedFont(QStringLiteral("Tahoma"), 9.75));
    connect(cmdClose, &QPushButton::clicked, this, &frmView::cmdClose_Click);
    // A window of its own rather than a dialog, so Escape is not closing it by itself; a keyboard
    // user expects it to, as in every other window of the program.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut makes Escape work wherever the focus is in the window, the textbox included.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &frmView::cmdClose_Click);
    // The minimum height of 3000 twips stays above kTextboxHeightLess (900), so Form_Resize never
    // gives the textbox a negative height.
    setMinimumSize(TwipsX(*this, kMinWidth), TwipsY(*this, kMinHeight));
    resize(TwipsX(*this, kClientWidth), TwipsY(*this, kClientHeight));
    Form_Resize();
}

// A text of exactly kMaxShownChars characters is already cut. kept is chosen so that the two notes
// and the kept text add up to kMaxShownChars, and the two line breaks between them add four
// characters more.
QString frmView::ShownText(const QString& fileText) {
    if (fileText.size() < kMaxShownChars) return fileText;
    qsizetype kept = kMaxShownChars - kHeadNote.size() - kTailNote.size();
    // A character outside the 16-bit range is not cut in half.
    if (fileText[kept - 1].isHighSurrogate()) --kept;
    return kHeadNote + fileText.left(kept) + kCrLf + kCrLf + kTailNote;
}

void frmView::Form_Activate() {
    cmdClose->setText(closeCaption);
    // Cleared before the read, so a failed or empty read never leaves the previous file's text in
    // the box.
    txbText1->clear();
    txbText1->setReadOnly(true);
    Form_Resize();

    QByteArray bytes;
    if (const IoResult read = ReadFileToString(helpFile, bytes); !read) {
        ReportError(QStringLiteral("Error %1.  %2").arg(read.errorNumber()).arg(read.text()),
                    QStringLiteral("Error reading file"));
        return;
    }
    // A read that succeeds but gives no bytes is reported rather than shown as a blank box.
    if (bytes.isEmpty()) {
        ReportError(QStringLiteral("File is empty!"), QStringLiteral("Error"));
        return;
    }
    txbText1->setPlainText(ShownText(FromCodePage(bytes)));
    // Puts the view at the start of the text, so a cut file opens on the head note.
    txbText1->moveCursor(QTextCursor::Start);
    txbText1->ensureCursorVisible();
}

void frmView::ReportError(const QString& text, const QString& title) {
    dialogs_.showMessage({text, title, MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
    // Hiding after the message ends the visit: the window is shown again only when the caller
    // shows it.
    hide();
}

void frmView::cmdClose_Click() {
    hide();
}

bool frmView::event(QEvent* event) {
    // The message box of a failed read activates this window again when it closes: that is
    // not a new visit and must not read the file once more.
    if (event->type() == QEvent::WindowActivate && !activating_) {
        // The rollback puts activating_ back to false when this block ends, also when
        // Form_Activate returns early after an error.
        const QScopedValueRollback<bool> guard(activating_, true);
        Form_Activate();
    }
    // The base class still handles every event, activation included.
    return QWidget::event(event);
}

void frmView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Worked in twips at the initial 11670 by 6660 size: the textbox is 11460 wide and 5760 high from
// 105 down, and the 2220-wide button is centred at 5965 (105 + 5760 + 100) and ends at 6295.
// TwipsX and TwipsY convert each value on its own axis.
void frmView::Form_Resize() {
    const int margin = TwipsX(*this, kMargin);
    const int top = TwipsY(*this, kMargin);
    const int textHeight = height() - TwipsY(*this, kTextboxHeightLess);
    txbText1->setGeometry(margin, top, width() - 2 * margin, textHeight);
    const int buttonWidth = TwipsX(*this, kButtonWidth);
    cmdClose->setGeometry((width() - buttonWidth) / 2, top + textHeight + TwipsY(*this, kButtonGap),
                          buttonWidth, TwipsY(*this, kButtonHeight));
}
