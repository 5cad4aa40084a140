#include "forms/frmLargeTextbox.h"

#include "forms/FormGeometry.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

namespace {

// The window takes this share of the screen's available area (each side scaled by its square
// root), so that it is a real enlargement of the main textbox on any screen.
constexpr double kShareOfScreenArea = 2.0 / 3.0;

// Sizes in twips.
constexpr int kMinWidth = 9000;
constexpr int kMinHeight = 4000;
constexpr int kMargin = 120;
constexpr int kTextboxHeightLess = 950;
constexpr int kButtonGap = 100;
constexpr int kButtonHeight = 390;
constexpr int kCopyAllWidth = 2500;
constexpr int kCopySelectionWidth = 3750;
constexpr int kSaveWidth = 2500;
constexpr int kCloseWidth = 1400;

// A button's width: its design width, or more when its caption needs more room.
int ButtonWidth(const QPushButton& button, int twips) {
    return std::max(TwipsX(button, twips), button.sizeHint().width());
}

} // namespace

frmLargeTextbox::frmLargeTextbox(QPlainTextEdit& mainText, const ProgramText& text,
                                 QWidget* mainWindow)
    : QDialog(mainWindow), mainText_(mainText), text_(text) {
    setObjectName(QStringLiteral("frmLargeTextbox"));
    setModal(true);
    setFont(LabelFont());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    txbText = new QPlainTextEdit(this);
    NameControl(*txbText, QStringLiteral("txbText"), QStringLiteral("Message text"));
    // Tab moves on to the buttons, so that the keyboard alone gets through the window.
    txbText->setTabChangesFocus(true);
    txbText->viewport()->installEventFilter(this);
    connect(txbText, &QPlainTextEdit::selectionChanged, this, &frmLargeTextbox::UpdateCopyCaption);

    cmdCopyToClipboard = new QPushButton(this);
    // The buttons are heard by their captions.
    cmdCopyToClipboard->setObjectName(QStringLiteral("cmdCopyToClipboard"));
    cmdSave = new QPushButton(this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* button : {cmdCopyToClipboard, cmdSave, cmdCancel})
        button->setAutoDefault(false);
    connect(cmdCopyToClipboard, &QPushButton::clicked, this,
            &frmLargeTextbox::cmdCopyToClipboard_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmLargeTextbox::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLargeTextbox::cmdCancel_Click);

    setMinimumSize(TwipsX(*this, kMinWidth), TwipsY(*this, kMinHeight));
    SetLanguageDependentCaptions();
}

void frmLargeTextbox::SetLanguageDependentCaptions() {
    // Named after the button that opens it, so the user knows what the big window is.
    setWindowTitle(text_.GetProgramText(Entry::kEnlargeTextbox));
    cmdSave->setText(text_.GetProgramText(Entry::kSaveLargeText));
    cmdCancel->setText(text_.GetProgramText(Entry::kCloseRandomness));
    txbText->setAccessibleName(text_.GetProgramText(Entry::kMessageTextName));
    UpdateCopyCaption();
}

void frmLargeTextbox::ShowModally() {
    exec();
    mainText_.moveCursor(QTextCursor::Start);
    mainText_.viewport()->update();
}

void frmLargeTextbox::showEvent(QShowEvent* event) {
    Form_Activate();
    QDialog::showEvent(event);
}

void frmLargeTextbox::Form_Activate() {
    if (const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) PlaceOver(*main);
    txbText->setPlainText(mainText_.toPlainText());
    txbText->setReadOnly(mainText_.isReadOnly());
    txbText->moveCursor(QTextCursor::Start);
    txbText->setFocus();
    UpdateCopyCaption();
    Form_Resize();
}

void frmLargeTextbox::PlaceOver(const QWidget& main) {
    const QRect available = main.screen()->availableGeometry();
    const double side = std::sqrt(kShareOfScreenArea);
    // Never smaller than the window it enlarges, never beyond the screen.
    QSize size(qRound(available.width() * side), qRound(available.height() * side));
    size = size.expandedTo(main.size()).expandedTo(minimumSize()).boundedTo(available.size());
    QRect place(QPoint(0, 0), size);
    place.moveCenter(main.frameGeometry().center());
    place.moveLeft(
        std::clamp(place.left(), available.left(), available.right() + 1 - size.width()));
    place.moveTop(std::clamp(place.top(), available.top(), available.bottom() + 1 - size.height()));
    resize(size);
    move(place.topLeft());
}

void frmLargeTextbox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmLargeTextbox::Form_Resize() {
    const int margin = TwipsX(*this, kMargin);
    const int top = TwipsY(*this, kMargin);
    const QRect text(margin, top, width() - 2 * margin,
                     height() - TwipsY(*this, kTextboxHeightLess));
    txbText->setGeometry(text);

    const int buttonTop = text.bottom() + 1 + TwipsY(*this, kButtonGap);
    const int buttonHeight = TwipsY(*this, kButtonHeight);
    const int copyWidth = cmdCopyToClipboard->width();
    cmdCopyToClipboard->move(text.left(), buttonTop);
    cmdCopyToClipboard->resize(copyWidth, buttonHeight);
    const int closeWidth = ButtonWidth(*cmdCancel, kCloseWidth);
    const int closeLeft = text.right() + 1 - closeWidth;
    cmdCancel->setGeometry(closeLeft, buttonTop, closeWidth, buttonHeight);
    // Save sits in the middle of the room between the other two.
    const int saveWidth = ButtonWidth(*cmdSave, kSaveWidth);
    cmdSave->setGeometry((text.left() + copyWidth + closeLeft - saveWidth) / 2, buttonTop,
                         saveWidth, buttonHeight);
}

void frmLargeTextbox::UpdateCopyCaption() {
    const bool selection = txbText->textCursor().hasSelection();
    cmdCopyToClipboard->setText(
        text_.GetProgramText(selection ? Entry::kCopySelection : Entry::kCopyAll));
    cmdCopyToClipboard->resize(
        ButtonWidth(*cmdCopyToClipboard, selection ? kCopySelectionWidth : kCopyAllWidth),
        TwipsY(*this, kButtonHeight));
    // The window is never narrower than its three buttons side by side.
    const int buttons = cmdCopyToClipboard->width() + ButtonWidth(*cmdSave, kSaveWidth) +
                        ButtonWidth(*cmdCancel, kCloseWidth) + 2 * TwipsX(*this, kMargin) +
                        2 * TwipsX(*this, kButtonGap);
    setMinimumWidth(std::max(TwipsX(*this, kMinWidth), buttons));
    Form_Resize();
}

bool frmLargeTextbox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txbText->viewport() && event->type() == QEvent::MouseButtonRelease)
        UpdateCopyCaption();
    return QDialog::eventFilter(watched, event);
}

void frmLargeTextbox::cmdCopyToClipboard_Click() {
    QTextCursor cursor = txbText->textCursor();
    // The fragment gives line breaks as "\n"; the cursor's own text would use U+2029.
    const QString copied =
        cursor.hasSelection() ? cursor.selection().toPlainText() : txbText->toPlainText();
    clipboard_.Put(copied);
    cursor.clearSelection();
    txbText->setTextCursor(cursor);
    UpdateCopyCaption();
    cmdSave->setFocus();
}

void frmLargeTextbox::cmdSave_Click() {
    mainText_.setPlainText(txbText->toPlainText());
    hide();
}

void frmLargeTextbox::cmdCancel_Click() {
    hide();
}
