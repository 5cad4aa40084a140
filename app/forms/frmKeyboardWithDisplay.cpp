/*
 * A modal dialog for typing or generating a key. The constructor builds and wires the controls and
 * sets the captions, then runs Form_Activate, which runs again at each showing to restyle, lay out
 * in twips and reset per-showing state while keeping the typed text. Every edit goes through
 * txbKey_Change, which counts the normalised characters. Only within minKeyLength..maxKeyLength
 * does it show Yes and No with the checksum and strength; otherwise it shows just Close and the
 * count. Yes stores the key text, sets useThisKey and emits keyConfirmed; No and Close only hide.
 */
#include "forms/frmKeyboardWithDisplay.h"

#include "files/FileIo.h"
#include "forms/FormGeometry.h"
#include "key/KeyChecksum.h"
#include "key/KeyMaterial.h"
#include "key/KeyStrength.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <algorithm>

namespace {

// Places in twips: left, top, width, height.
struct Place {
    int left, top, width, height;
};
constexpr Place kEnterTheKey{240, 150, 8400, 330};
constexpr Place kKeyField{240, 540, 8400, 420};
constexpr Place kChecksum{240, 1080, 3300, 330};
constexpr Place kStrength{3600, 1080, 3500, 330};
constexpr Place kGenerate{7240, 1050, 1400, 390};
constexpr Place kWeakKey{240, 1500, 8400, 330};
constexpr Place kUseThisKey{240, 1980, 5240, 390};
constexpr Place kYes{5660, 1980, 1400, 390};
constexpr Place kNo{7240, 1980, 1400, 390};
// The width is 8880 twips: a 240 left margin, 8400 for the controls and a 240 right margin. The
// field, the weak-key line and No (7240 + 1400) all end at 8640.
constexpr int kClientWidth = 8880;
constexpr int kLabelGap = 60;
constexpr int kBelowYes = 330;
constexpr double kKeyFontPoints = 10;
const QColor kWarningColour(0xB0, 0x00, 0x00);

// Red comes from the low byte, green from the next byte and blue from the third. So 0xFF8040 gives
// red 0x40, green 0x80 and blue 0xFF; the top byte is ignored.
QColor ColourOf(quint32 rgb) {
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

} // namespace

frmKeyboardWithDisplay::frmKeyboardWithDisplay(const ProgramText& text, UserDialogs& dialogs,
                                               QWidget* mainWindow)
    : QDialog(mainWindow), text_(text), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmKeyboardWithDisplay"));
    setModal(true);
    setFont(LabelFont());
    // Labels and buttons are heard by their captions; the key field by the label above it.
    lblEntertheKey = new QLabel(this);
    lblEntertheKey->setObjectName(QStringLiteral("lblEntertheKey"));
    txbKey = new QLineEdit(this);
    txbKey->setObjectName(QStringLiteral("txbKey"));
    lblEntertheKey->setBuddy(txbKey);
    lblChecksumIs = new QLabel(this);
    lblChecksumIs->setObjectName(QStringLiteral("lblChecksumIs"));
    lblKeyStrength = new QLabel(this);
    lblKeyStrength->setObjectName(QStringLiteral("lblKeyStrength"));
    lblWeakKey = new QLabel(this);
    lblWeakKey->setObjectName(QStringLiteral("lblWeakKey"));
    cmdGenerate = new QPushButton(this);
    cmdGenerate->setObjectName(QStringLiteral("cmdGenerate"));
    lblUseThisKey = new QLabel(this);
    lblUseThisKey->setObjectName(QStringLiteral("lblUseThisKey"));
    lblUseThisKey->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdYes = new QPushButton(this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    cmdNo = new QPushButton(this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With autoDefault off, no button becomes a default that Enter in the dialog would press.
    for (QPushButton* button : {cmdYes, cmdNo, cmdCancel, cmdGenerate})
        button->setAutoDefault(false);

    connect(txbKey, &QLineEdit::textChanged, this, &frmKeyboardWithDisplay::txbKey_Change);
    connect(cmdYes, &QPushButton::clicked, this, &frmKeyboardWithDisplay::cmdYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmKeyboardWithDisplay::cmdNo_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmKeyboardWithDisplay::cmdCancel_Click);
    connect(cmdGenerate, &QPushButton::clicked, this, &frmKeyboardWithDisplay::cmdGenerate_Click);

    SetLanguageDependentCaptions();
    // Runs here as well as in showEvent, so the layout and the key labels are set before the first
    // showing.
    Form_Activate();
}

void frmKeyboardWithDisplay::SetLanguageDependentCaptions() {
    setWindowTitle(text_.GetProgramText(Entry::kSetKey));
    cmdYes->setText(text_.GetProgramText(Entry::kKeyDialogYes));
    cmdNo->setText(text_.GetProgramText(Entry::kKeyDialogNo));
    cmdCancel->setText(text_.GetProgramText(Entry::kCloseRandomness));
    cmdGenerate->setText(text_.GetProgramText(Entry::kGenerateKey));
    cmdGenerate->setToolTip(text_.GetProgramText(Entry::kGenerateKeyTip));
    lblWeakKey->setText(text_.GetProgramText(Entry::kWeakKey));
    lblUseThisKey->setText(text_.GetProgramText(Entry::kUseThisKey));
    // The labels that count and judge the key, in the new words.
    txbKey_Change();
}

QString frmKeyboardWithDisplay::keyText() const {
    return txbKey->text();
}

void frmKeyboardWithDisplay::showEvent(QShowEvent* event) {
    Form_Activate();
    QDialog::showEvent(event);
}

// Called from the constructor and on every show. It keeps the text in the field, cut at
// maxKeyLength as setMaxLength does, and puts the cursor at its end. It forgets any generated key
// and sets useThisKey back to false, so a dialog reopened and then closed with No or Close reports
// no key.
void frmKeyboardWithDisplay::Form_Activate() {
    txbKey->setFont(SizedFont(QStringLiteral("Courier New"), kKeyFontPoints));
    QPalette colours = txbKey->palette();
    colours.setColor(QPalette::Text, ColourOf(foreColor));
    colours.setColor(QPalette::Base, ColourOf(backColor));
    txbKey->setPalette(colours);
    // Set at each showing: the main window gives every label it holds its own colour.
    QPalette warning = lblWeakKey->palette();
    warning.setColor(QPalette::WindowText, kWarningColour);
    lblWeakKey->setPalette(warning);

    const auto place = [this](QWidget& control, const Place& p) {
        control.setGeometry(TwipsRect(*this, p.left, p.top, p.width, p.height));
    };
    place(*lblEntertheKey, kEnterTheKey);
    place(*txbKey, kKeyField);
    place(*lblChecksumIs, kChecksum);
    place(*lblKeyStrength, kStrength);
    place(*cmdGenerate, kGenerate);
    place(*lblWeakKey, kWeakKey);
    place(*lblUseThisKey, kUseThisKey);
    place(*cmdYes, kYes);
    place(*cmdNo, kNo);
    // Close stands where No stands: the two are never shown together.
    place(*cmdCancel, kNo);
    lblUseThisKey->setText(text_.GetProgramText(Entry::kUseThisKey));
    // The height is Yes's bottom plus 330 twips. Yes spans 1980 to 2370 twips, so the height is
    // 2700 twips, which is 180 pixels at 96 logical DPI.
    setFixedSize(TwipsX(*this, kClientWidth),
                 cmdYes->geometry().bottom() + 1 + TwipsY(*this, kBelowYes));

    txbKey->setMaxLength(maxKeyLength);
    txbKey->end(false);
    // Cleared before txbKey_Change, so the strength shown is not judged against a key generated
    // during an earlier showing.
    generatedKey_.clear();
    txbKey_Change();
    useThisKey = false;
    txbKey->setFocus();
}

// The count is taken on the normalised composed text, while the checksum is taken on the composed
// text before normalising. Outside the range, a count of 1 reads "1 " plus the singular caption; 0
// or any other count uses the plural caption.
void frmKeyboardWithDisplay::txbKey_Change() {
    const int count = int(NormaliseKey(ComposedKeyText(txbKey->text())).size());
    const bool valid = minKeyLength <= count && count <= maxKeyLength;
    cmdYes->setVisible(valid);
    cmdNo->setVisible(valid);
    lblUseThisKey->setVisible(valid);
    cmdCancel->setVisible(!valid);
    lblChecksumIs->setVisible(true);
    if (valid) {
        keyChecksum = KeyChecksum(ComposedKeyText(txbKey->text()));
        lblChecksumIs->setText(text_.GetProgramText(Entry::kKeyChecksum) +
                               QString::number(keyChecksum));
    } else if (count == 1) {
        lblChecksumIs->setText(QStringLiteral("1 ") +
                               text_.GetProgramText(Entry::kSignificantChar));
    } else {
        lblChecksumIs->setText(QString::number(count) + QLatin1Char(' ') +
                               text_.GetProgramText(Entry::kSignificantChars));
    }
    lblEntertheKey->setText(text_.GetProgramText(Entry::kEnterTheKey));
    if (valid) lblChecksumIs->raise();
    ShowKeyStrength(valid);
    FitKeyLabels();
}

// Strength is judged from the typed text together with the last generated key. lblWeakKey appears
// only for a valid key that KeyStrengthOf marks as weak.
void frmKeyboardWithDisplay::ShowKeyStrength(bool valid) {
    lblKeyStrength->setVisible(valid);
    lblWeakKey->setVisible(false);
    if (!valid) return;
    const KeyStrength strength = KeyStrengthOf(txbKey->text(), generatedKey_);
    lblKeyStrength->setText(KeyStrengthText(text_, strength.bits));
    lblWeakKey->setVisible(strength.weak);
}

// Example at 96 logical DPI: the checksum box starts 16 px from the left and is 220 px wide. A
// caption needing 260 px widens it to 260, so the strength label starts at max(240, 16 + 260 + 4)
// = 280. It reaches to 7180 twips (479 px), giving 199 px unless its own text needs more.
void frmKeyboardWithDisplay::FitKeyLabels() {
    // A longer checksum caption pushes the strength to the right, up to the Generate button.
    const QRect checksum =
        TwipsRect(*this, kChecksum.left, kChecksum.top, kChecksum.width, kChecksum.height);
    const int checksumWidth = std::max(checksum.width(), lblChecksumIs->sizeHint().width());
    lblChecksumIs->setGeometry(checksum.x(), checksum.y(), checksumWidth, checksum.height());
    const QRect strength =
        TwipsRect(*this, kStrength.left, kStrength.top, kStrength.width, kStrength.height);
    const int left =
        std::max(strength.x(), checksum.x() + checksumWidth + TwipsX(*this, kLabelGap));
    const int right = TwipsX(*this, kGenerate.left - kLabelGap);
    lblKeyStrength->setGeometry(left, strength.y(),
                                std::max(right - left, lblKeyStrength->sizeHint().width()),
                                strength.height());
}

// On failure the message joins the program's words with the error's own text, and the field and
// generatedKey_ stay as they were.
void frmKeyboardWithDisplay::cmdGenerate_Click() {
    QString key;
    if (const IoResult generated = GenerateKey(key); !generated) {
        dialogs_.showMessage(
            {text_.GetProgramText(Entry::kNoRandomKey) + QLatin1Char('\n') + generated.text(),
             windowTitle(), MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
        return;
    }
    // Set before setText, because setText fires textChanged and txbKey_Change then judges the
    // strength against this key.
    generatedKey_ = key;
    txbKey->setText(generatedKey_);
    txbKey->setFocus();
}

void frmKeyboardWithDisplay::cmdYes_Click() {
    // Characters without a byte of their own would all become the same engine key byte, so
    // the program and the command-line tool refuse such a key alike.
    if (const QString unusable = KeyCharactersWithoutByte(txbKey->text()); !unusable.isEmpty()) {
        dialogs_.showMessage(
            {text_.GetProgramText(Entry::kKeyCharsWithoutByte) + QLatin1Char(' ') + unusable,
             windowTitle(), MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
        txbKey->setFocus();
        return;
    }
    // The stored form replaces the typed text, which runs txbKey_Change again. useThisKey is set
    // before keyConfirmed is emitted, so its receivers see true.
    txbKey->setText(StoredKeyText(txbKey->text()));
    useThisKey = true;
    emit keyConfirmed();
    hide();
}

// No and Close only hide the dialog; useThisKey keeps the false that Form_Activate set.
void frmKeyboardWithDisplay::cmdNo_Click() {
    hide();
}

void frmKeyboardWithDisplay::cmdCancel_Click() {
    hide();
}
