#include "forms/frmMain.h"

#include "files/TempBase.h"
#include "forms/FormGeometry.h"
#include "forms/QtUserDialogs.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmLargeTextbox.h"
#include "forms/frmRandomnessGraphic.h"
#include "forms/frmView.h"
#include "forms/weblink.h"
#include "secret/ProcessGuard.h"
#include "text/TextEntries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidthTwips = 11400;
constexpr int kWindowHeightTwips = 7800;
constexpr int kClockPeriodMs = 1000;
// How often a quit signal looks again whether the window can close.
constexpr int kQuitPollMs = 50;

// Colours hold red in the low byte, then green, then blue.
QColor ColourValue(quint32 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
constexpr quint32 kBlack = 0;
constexpr quint32 kYellow = 65535;
constexpr quint32 kBlue = 16711680;
constexpr quint32 kRunningRed = 255;
// The yellow mode captions need a dark strip behind them to be readable.
const QColor kModeStripColour(0x2b, 0x4a, 0x6b);

// A control with its design name. Buttons and labels are heard by their captions; a control
// without one gets accessibleName, the words a person would use for it.
template <class Widget>
Widget* Make(QWidget* parent, const QString& objectName, const QString& accessibleName = {}) {
    auto* widget = new Widget(parent);
    NameControl(*widget, objectName, accessibleName);
    return widget;
}

// A caption as words: without its accelerator mark and the colon that leads to its box.
QString CaptionWords(QString caption) {
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    return caption;
}

// The text colour of an enabled control; a disabled one keeps the style's grey, so that it
// still looks disabled.
void SetTextColour(QWidget& widget, quint32 value) {
    QPalette palette = widget.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, ColourValue(value));
        palette.setColor(group, QPalette::ButtonText, ColourValue(value));
    }
    widget.setPalette(palette);
}

// Shows one model control on its widget: text, tool tip, enabled, visible, bold, read-only.
void ShowControl(const Control& control, QWidget& widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        button->setText(control.text);
        QFont font = button->font();
        if (font.bold() != control.bold) {
            font.setBold(control.bold);
            button->setFont(font);
        }
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        label->setText(control.text);
    } else if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
        if (line->text() != control.text) line->setText(control.text);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(&widget)) {
        if (box->toPlainText() != control.text) box->setPlainText(control.text);
        box->setReadOnly(control.readOnly);
    }
    widget.setToolTip(control.toolTip);
    widget.setAccessibleDescription(control.toolTip);
    widget.setEnabled(control.enabled);
    widget.setVisible(control.visible);
}

} // namespace

frmMain::frmMain(MainWindowSetup setup)
    : setup_(std::move(setup)),
      ownDialogs_(setup_.dialogs ? nullptr : std::make_unique<QtUserDialogs>(this)),
      dialogs_(setup_.dialogs ? *setup_.dialogs : *ownDialogs_), utilpack_(setup_.programFolder),
      squeeze_(setup_.programFolder), digest_(setup_.programFolder), tumbler_(setup_.programFolder),
      tempFolder_(setup_.tempBase.isEmpty() ? ChooseTempBase() : TempBase{setup_.tempBase}) {
    services_ = std::make_unique<PipelineServices>(PipelineServices{
        utilpack_, squeeze_, digest_, tumbler_, text_, dialogs_, tempFolder_, *random_, report_});
    logic_ = std::make_unique<MainWindowLogic>(model_, *services_);
    setObjectName(QStringLiteral("frmMain"));
    BuildControls();
    BindControls();

    model_.repaint = [this] {
        ShowModel();
        if (layout()) layout()->activate();
        repaint();
    };
    model_.readClipboard = [] { return QGuiApplication::clipboard()->text(); };
    model_.setFocus = [this](Control& control) {
        if (QWidget* widget = WidgetOf(control)) widget->setFocus();
    };
    model_.canTakeFocus = [this] { return isVisible() && isEnabled(); };
    model_.showFolder = [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };

    keyDialog_ = new frmKeyboardWithDisplay(text_, dialogs_, this);
    connect(keyDialog_, &frmKeyboardWithDisplay::keyConfirmed, this, [this] {
        model_.cmdViewCiphertext.enabled = false;
        ShowModel();
    });
    randomnessWindow_ = new frmRandomnessGraphic(report_, this);
    viewer_ = new frmView(dialogs_, this);
    largeTextbox_ = new frmLargeTextbox(*txbText, text_, this);

    Clock = new QTimer(this);
    Clock->setObjectName(QStringLiteral("Clock"));
    Clock->setInterval(kClockPeriodMs);
    connect(Clock, &QTimer::timeout, this, &frmMain::Clock_Timer);
}

frmMain::~frmMain() = default;

QString frmMain::VersionText() {
    return QString::number(MajorVersion) + QLatin1Char('.') + QString::number(MinorVersion);
}

QString frmMain::ProgramTextFileName() {
    return QString::fromLatin1(ProductCode).toLower() + QStringLiteral(".dat");
}

bool frmMain::Form_Load() {
    model_.startupCompleted = false;
    move(0, 0);
    if (!text_.LoadProgramText(setup_.programFolder, ProgramTextFileName(), dialogs_)) return false;
    // What earlier runs left when they were killed before they could clean up.
    RemoveStaleTempFolders(utilpack_, tempFolder_.baseFolder());

    logic_->InitializeMainWindow();
    randomnessWindow_->Form_Load();
    setWindowTitle(QString::fromLatin1(ProductName) + QLatin1Char(' ') + VersionText());
    resize(TwipsX(*this, kWindowWidthTwips), TwipsY(*this, kWindowHeightTwips));
    ApplyFontsAndColours();
    UseLanguage(StartupLanguage(QProcessEnvironment::systemEnvironment()));
    logic_->CompleteStartup();
    ShowModel();
    show();
    Clock->start();
    logic_->SetTheFocus();
    ShowModel();
    model_.startupCompleted = true;
    return true;
}

void frmMain::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(TwipsX(*this, 120), TwipsY(*this, 90), TwipsX(*this, 120),
                              TwipsY(*this, 90));
    outer->setSpacing(TwipsY(*this, 90));
    outer->addWidget(BuildModeStrip());
    outer->addWidget(BuildKeyArea());
    outer->addLayout(BuildTextArea(), 1);
    outer->addLayout(BuildStatusLabels());
    outer->addLayout(BuildFileRows());
    outer->addLayout(BuildActionButtons());
    AcceptDrops();
    ConnectHandlers();
}

QWidget* frmMain::BuildModeStrip() {
    // The two modes, on a strip of their own.
    auto* modeStrip = Make<QFrame>(this, QStringLiteral("modeStrip"));
    modeStrip->setAutoFillBackground(true);
    QPalette stripPalette = modeStrip->palette();
    stripPalette.setColor(QPalette::Window, kModeStripColour);
    modeStrip->setPalette(stripPalette);
    auto* modes = new QHBoxLayout(modeStrip);
    optEncrypt = Make<QRadioButton>(modeStrip, QStringLiteral("optEncrypt"));
    optDecrypt = Make<QRadioButton>(modeStrip, QStringLiteral("optDecrypt"));
    optEncrypt->setText(QStringLiteral("Encrypt message to be sent"));
    optDecrypt->setText(QStringLiteral("Empfangene Nachricht dekodieren"));
    modes->addWidget(optEncrypt);
    modes->addSpacing(TwipsX(*this, 200));
    modes->addWidget(optDecrypt);
    modes->addStretch();
    // The language selector, at the far end of the strip: the six languages in their own words.
    lblLanguage = Make<QLabel>(modeStrip, QStringLiteral("lblLanguage"));
    lblLanguage->setText(QStringLiteral("Language:"));
    cboLanguage = Make<QComboBox>(modeStrip, QStringLiteral("cboLanguage"));
    for (const LanguageInfo& language : kLanguages)
        cboLanguage->addItem(QString::fromUtf8(language.ownName), language.index);
    lblLanguage->setBuddy(cboLanguage);
    modes->addWidget(lblLanguage);
    modes->addWidget(cboLanguage);
    return modeStrip;
}

QWidget* frmMain::BuildKeyArea() {
    // The key area: the button that opens the key dialog, the key box and its two buttons.
    auto* keyFrame = Make<QFrame>(this, QStringLiteral("fraQuickKey"));
    keyFrame->setFrameShape(QFrame::StyledPanel);
    auto* keys = new QHBoxLayout(keyFrame);
    cmdQuickKey = Make<QPushButton>(keyFrame, QStringLiteral("cmdQuickKey"));
    txbQuickKey = Make<QLineEdit>(keyFrame, QStringLiteral("txbQuickKey"));
    txbQuickKey->setReadOnly(true);
    txbQuickKey->installEventFilter(this);
    lblNoKeySpecified = Make<QLabel>(txbQuickKey, QStringLiteral("lblNoKeySpecified"));
    lblNoKeySpecified->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblNoKeySpecified->move(TwipsX(*this, 100), TwipsY(*this, 50));
    cmdHideShowQuickKey = Make<QPushButton>(keyFrame, QStringLiteral("cmdHideShowQuickKey"));
    cmdClearQuickKey = Make<QPushButton>(keyFrame, QStringLiteral("cmdClearQuickKey"));
    keys->addWidget(cmdQuickKey);
    keys->addWidget(txbQuickKey, 1);
    keys->addWidget(cmdHideShowQuickKey);
    keys->addWidget(cmdClearQuickKey);
    return keyFrame;
}

QLayout* frmMain::BuildTextArea() {
    // The message textbox with its buttons beside it.
    auto* textArea = new QHBoxLayout;
    txbText = Make<QPlainTextEdit>(this, QStringLiteral("txbText"));
    // Tab moves on to the next control, so that the keyboard alone gets through the window.
    txbText->setTabChangesFocus(true);
    textArea->addWidget(txbText, 1);
    auto* textButtons = new QVBoxLayout;
    for (int i : {0, 1}) {
        cmdLoadSaveTextbox[std::size_t(i)] =
            Make<QPushButton>(this, QStringLiteral("cmdLoadSaveTextbox_%1").arg(i));
        textButtons->addWidget(cmdLoadSaveTextbox[std::size_t(i)]);
    }
    cmdClearTextbox = Make<QPushButton>(this, QStringLiteral("cmdClearTextbox"));
    cmdEnlargeTextbox = Make<QPushButton>(this, QStringLiteral("cmdEnlargeTextbox"));
    textButtons->addWidget(cmdClearTextbox);
    textButtons->addWidget(cmdEnlargeTextbox);
    textButtons->addStretch();
    // The randomness view belongs to encryption: its frame is shown in encrypt mode only.
    encryptFrame = Make<QFrame>(this, QStringLiteral("encryptFrame"));
    // Its place stays when it is hidden, so the window keeps its shape in both modes.
    QSizePolicy keepPlace = encryptFrame->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    encryptFrame->setSizePolicy(keepPlace);
    auto* encryptOnly = new QVBoxLayout(encryptFrame);
    encryptOnly->setContentsMargins(0, 0, 0, 0);
    cmdViewCiphertext = Make<QPushButton>(encryptFrame, QStringLiteral("cmdViewCiphertext"));
    encryptOnly->addWidget(cmdViewCiphertext);
    textButtons->addWidget(encryptFrame);
    textArea->addLayout(textButtons);
    return textArea;
}

QLayout* frmMain::BuildStatusLabels() {
    // Status labels: the textbox's and the clipboard's sizes.
    auto* status = new QHBoxLayout;
    lblTextbox = Make<QLabel>(this, QStringLiteral("lblTextbox"));
    lblClipboard = Make<QLabel>(this, QStringLiteral("lblClipboard"));
    lblClipboard->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblClipboard->installEventFilter(this);
    lblTextbox->setText(QStringLiteral("Textbox has 342,000 characters."));
    lblClipboard->setText(QStringLiteral("Clipboard has 232,000 bytes."));
    status->addWidget(lblTextbox, 1);
    status->addWidget(lblClipboard, 1);
    return status;
}

QLayout* frmMain::BuildFileRows() {
    // The two file rows; row 1 sits in a frame of its own, where in decrypt mode the label of
    // the appended file stands in front of the row.
    auto* rows = new QGridLayout;
    rows->setColumnStretch(1, 1);
    Frame1 = Make<QFrame>(this, QStringLiteral("Frame1"));
    // A decryption hides the row until the message shows whether it carries a file; its place
    // stays, so that the textbox and the buttons do not jump during and after the run.
    QSizePolicy keepRow = Frame1->sizePolicy();
    keepRow.setRetainSizeWhenHidden(true);
    Frame1->setSizePolicy(keepRow);
    auto* row1 = new QGridLayout(Frame1);
    row1->setContentsMargins(0, 0, 0, 0);
    for (int i : {0, 1}) {
        const auto row = std::size_t(i);
        QWidget* parent = i == 0 ? static_cast<QWidget*>(this) : Frame1;
        cmdSpecifyFile[row] = Make<QPushButton>(parent, QStringLiteral("cmdSpecifyFile_%1").arg(i));
        txbFile[row] = Make<QLineEdit>(parent, QStringLiteral("txbFile_%1").arg(i));
        // A row gets its value through its chooser, where the checks on the file are made.
        txbFile[row]->setReadOnly(true);
        txbFile[row]->installEventFilter(this);
        cmdClearFile[row] = Make<QPushButton>(parent, QStringLiteral("cmdClearFile_%1").arg(i));
        cmdSpecifyFile[row]->setMinimumWidth(TwipsX(*this, 2600));
    }
    rows->addWidget(cmdSpecifyFile[0], 0, 0);
    rows->addWidget(txbFile[0], 0, 1);
    rows->addWidget(cmdClearFile[0], 0, 2);
    lblAppendedFile = Make<QLabel>(Frame1, QStringLiteral("lblAppendedFile"));
    lblAppendedFile->setAutoFillBackground(true);
    lblAppendedFile->setText(QStringLiteral("Appended file:"));
    row1->setColumnStretch(1, 0);
    row1->setColumnStretch(2, 1);
    row1->addWidget(lblAppendedFile, 0, 0);
    row1->addWidget(cmdSpecifyFile[1], 0, 1);
    row1->addWidget(txbFile[1], 0, 2);
    row1->addWidget(cmdClearFile[1], 0, 3);
    rows->addWidget(Frame1, 1, 0, 1, 3);
    return rows;
}

QLayout* frmMain::BuildActionButtons() {
    // The operation buttons, help, quit and the maker's link.
    auto* actions = new QHBoxLayout;
    cmdEncryptMessage = Make<QPushButton>(this, QStringLiteral("cmdEncryptMessage"));
    cmdDecryptMessage = Make<QPushButton>(this, QStringLiteral("cmdDecryptMessage"));
    cmdHelp = Make<QPushButton>(this, QStringLiteral("cmdHelp"));
    cmdHelp->installEventFilter(this);
    cmdQuit = Make<QPushButton>(this, QStringLiteral("cmdQuit"));
    lblQuillon = Make<QLabel>(this, QStringLiteral("lblQuillon"));
    lblQuillon->setCursor(Qt::PointingHandCursor);
    // The link opens from the keyboard too, and shows when it has the focus.
    lblQuillon->setFocusPolicy(Qt::TabFocus);
    lblQuillon->setStyleSheet(QStringLiteral("QLabel { border: 1px solid transparent; }"
                                             "QLabel:focus { border: 1px dotted palette(text); }"));
    lblQuillon->installEventFilter(this);
    actions->addWidget(cmdEncryptMessage);
    actions->addWidget(cmdDecryptMessage);
    actions->addStretch();
    actions->addWidget(lblQuillon);
    actions->addWidget(cmdHelp);
    actions->addWidget(cmdQuit);
    // Tab follows the row as it is seen: the link stands before Help and Quit.
    setTabOrder(cmdDecryptMessage, lblQuillon);
    setTabOrder(lblQuillon, cmdHelp);
    return actions;
}

void frmMain::AcceptDrops() {
    // Files can be dropped on the file rows and the textbox.
    for (QWidget* place :
         {static_cast<QWidget*>(txbFile[0]), static_cast<QWidget*>(cmdSpecifyFile[0]),
          static_cast<QWidget*>(txbFile[1]), static_cast<QWidget*>(cmdSpecifyFile[1]),
          static_cast<QWidget*>(lblAppendedFile), static_cast<QWidget*>(Frame1),
          static_cast<QWidget*>(txbText), txbText->viewport()}) {
        place->setAcceptDrops(true);
        place->installEventFilter(this);
    }
}

void frmMain::ConnectHandlers() {
    // The mode follows the options' checked state, however it changes (mouse, keyboard, a
    // screen reader's toggle); a click on the selected option changes nothing.
    connect(optEncrypt, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) optEncrypt_Click();
    });
    connect(optDecrypt, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) optDecrypt_Click();
    });
    connect(cmdEncryptMessage, &QPushButton::clicked, this, &frmMain::cmdEncryptMessage_Click);
    connect(cmdDecryptMessage, &QPushButton::clicked, this, &frmMain::cmdDecryptMessage_Click);
    connect(cmdQuickKey, &QPushButton::clicked, this, &frmMain::cmdQuickKey_Click);
    connect(cmdHideShowQuickKey, &QPushButton::clicked, this, &frmMain::cmdHideShowQuickKey_Click);
    connect(cmdClearQuickKey, &QPushButton::clicked, this, &frmMain::cmdClearQuickKey_Click);
    for (int i : {0, 1}) {
        connect(cmdSpecifyFile[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdSpecifyFile_Click(i); });
        connect(cmdClearFile[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdClearFile_Click(i); });
        connect(cmdLoadSaveTextbox[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdLoadSaveTextbox_Click(i); });
    }
    connect(cmdClearTextbox, &QPushButton::clicked, this, &frmMain::cmdClearTextbox_Click);
    connect(cmdEnlargeTextbox, &QPushButton::clicked, this, &frmMain::cmdEnlargeTextbox_Click);
    connect(cmdViewCiphertext, &QPushButton::clicked, this, &frmMain::cmdViewCiphertext_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmMain::cmdHelp_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmMain::cmdQuit_Click);
    connect(cboLanguage, &QComboBox::currentIndexChanged, this, &frmMain::cboLanguage_Click);
    connect(txbText, &QPlainTextEdit::textChanged, this, [this] {
        model_.txbText.text = txbText->toPlainText();
        logic_->txbText_Change();
        ShowModel();
    });
}

void frmMain::BindControls() {
    MainWindowModel& m = model_;
    bindings_ = {{&m.optEncrypt, optEncrypt},
                 {&m.optDecrypt, optDecrypt},
                 {&m.cmdEncryptMessage, cmdEncryptMessage},
                 {&m.cmdDecryptMessage, cmdDecryptMessage},
                 {&m.cmdViewCiphertext, cmdViewCiphertext},
                 {&m.cmdQuit, cmdQuit},
                 {&m.cmdQuickKey, cmdQuickKey},
                 {&m.cmdHideShowQuickKey, cmdHideShowQuickKey},
                 {&m.cmdClearQuickKey, cmdClearQuickKey},
                 {&m.cmdHelp, cmdHelp},
                 {&m.lblQuillon, lblQuillon},
                 {&m.cmdClearTextbox, cmdClearTextbox},
                 {&m.cmdEnlargeTextbox, cmdEnlargeTextbox},
                 {&m.txbText, txbText},
                 {&m.txbQuickKey, txbQuickKey},
                 {&m.lblAppendedFile, lblAppendedFile},
                 {&m.lblTextbox, lblTextbox},
                 {&m.lblClipboard, lblClipboard},
                 {&m.lblNoKeySpecified, lblNoKeySpecified},
                 {&m.Frame1, Frame1},
                 {&m.encryptFrame, encryptFrame}};
    for (std::size_t i : {0u, 1u}) {
        bindings_.push_back({&m.cmdLoadSaveTextbox[i], cmdLoadSaveTextbox[i]});
        bindings_.push_back({&m.cmdSpecifyFile[i], cmdSpecifyFile[i]});
        bindings_.push_back({&m.cmdClearFile[i], cmdClearFile[i]});
        bindings_.push_back({&m.txbFile[i], txbFile[i]});
    }
}

QWidget* frmMain::WidgetOf(const Control& control) const {
    for (const Binding& binding : bindings_)
        if (binding.control == &control) return binding.widget;
    return nullptr;
}

void frmMain::ShowModel() {
    // What the model says is shown as it is; no change handler runs for it.
    const QSignalBlocker blockText(txbText);
    for (const Binding& binding : bindings_) ShowControl(*binding.control, *binding.widget);
    {
        // Showing the mode is no choice of one.
        const QSignalBlocker blockEncrypt(optEncrypt);
        const QSignalBlocker blockDecrypt(optDecrypt);
        optEncrypt->setChecked(model_.encryptMode);
        optDecrypt->setChecked(!model_.encryptMode);
    }
    // The options are one stop for Tab, at the selected mode; the arrow keys choose between them.
    for (QRadioButton* option : {optEncrypt, optDecrypt})
        option->setFocusPolicy(option->isChecked()
                                   ? Qt::StrongFocus
                                   : Qt::FocusPolicy(Qt::StrongFocus & ~Qt::TabFocus));
    NameFileRows();

    const KeyBoxStyle& style = model_.quickKeyStyle;
    QFont keyFont = txbQuickKey->font();
    keyFont.setBold(style.bold);
    txbQuickKey->setFont(keyFont);
    txbQuickKey->setAlignment(style.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    QPalette keyPalette = txbQuickKey->palette();
    keyPalette.setColor(QPalette::Text,
                        style.red ? ColourValue(kRunningRed) : palette().color(QPalette::Text));
    txbQuickKey->setPalette(keyPalette);
    lblNoKeySpecified->adjustSize();
    // The selector belongs with the mode options: off while a run holds the window, back on with
    // them before the completion box (a switch during the run itself is refused all the same).
    cboLanguage->setEnabled(model_.optEncrypt.enabled);
}

void frmMain::NameFileRows() {
    // A row's box is heard by the caption in front of it: the chooser button, or in decrypt mode
    // the appended file's label while it stands alone in the button's place.
    const bool labelAlone = model_.lblAppendedFile.visible && !model_.cmdSpecifyFile[1].visible;
    const QString captions[] = {model_.cmdSpecifyFile[0].text, labelAlone
                                                                   ? model_.lblAppendedFile.text
                                                                   : model_.cmdSpecifyFile[1].text};
    for (std::size_t row : {0u, 1u}) {
        // Renamed only on a change: a screen reader announces every new name.
        const QString name = CaptionWords(captions[row]);
        if (txbFile[row]->accessibleName() != name) txbFile[row]->setAccessibleName(name);
    }
}

void frmMain::ApplyFontsAndColours() {
    const QFont arial = SizedFont(QStringLiteral("Arial"), 10);
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->isWindow()) continue;
        widget->setFont(arial);
    }
    txbQuickKey->setFont(SizedFont(QStringLiteral("Courier New"), 10));
    txbText->setFont(arial);
    for (QPushButton* small : {cmdHideShowQuickKey, cmdClearQuickKey})
        small->setFont(SizedFont(QStringLiteral("Arial"), 8));
    for (QWidget* widget : findChildren<QWidget*>())
        if (!widget->isWindow() &&
            (qobject_cast<QLabel*>(widget) || qobject_cast<QFrame*>(widget) ||
             qobject_cast<QRadioButton*>(widget)))
            SetTextColour(*widget, kBlack);
    SetTextColour(*optEncrypt, kYellow);
    SetTextColour(*optDecrypt, kYellow);
    SetTextColour(*lblLanguage, kYellow);
    SetTextColour(*lblQuillon, kBlue);
    QFont link = lblQuillon->font();
    link.setUnderline(true);
    lblQuillon->setFont(link);
}

void frmMain::ApplyCaptions() {
    logic_->SetLanguageDependentProgramText();
    model_.lblQuillon.text = text_.GetProgramText(Entry::kWebAddress);
    lblLanguage->setText(text_.GetProgramText(Entry::kLanguageLabel));
    // Areas and boxes without a caption of their own are heard by these names.
    findChild<QWidget*>(QStringLiteral("modeStrip"))
        ->setAccessibleName(text_.GetProgramText(Entry::kModeName));
    findChild<QWidget*>(QStringLiteral("fraQuickKey"))
        ->setAccessibleName(text_.GetProgramText(Entry::kKeyName));
    txbQuickKey->setAccessibleName(text_.GetProgramText(Entry::kKeyName));
    txbText->setAccessibleName(text_.GetProgramText(Entry::kMessageName));
    encryptFrame->setAccessibleName(text_.GetProgramText(Entry::kRandomness));
    Frame1->setAccessibleName(text_.GetProgramText(Entry::kSecondFileRowName));
    keyDialog_->SetLanguageDependentCaptions();
    largeTextbox_->SetLanguageDependentCaptions();
    randomnessWindow_->SetLanguageDependentCaptions(text_.GetProgramText(Entry::kCloseRandomness));
    ApplyHelpCaptions();
}

void frmMain::ApplyHelpCaptions() {
    viewer_->setWindowTitle(text_.GetProgramText(Entry::kHelpTitle) + QLatin1Char(' ') +
                            text_.GetProgramText(Entry::kHelpTitleEnd));
    viewer_->closeCaption = text_.GetProgramText(Entry::kCloseRandomness);
    viewer_->cmdClose->setText(viewer_->closeCaption);
    viewer_->txbText1->setAccessibleName(text_.GetProgramText(Entry::kFileTextName));
    const QString helpFile = HelpFilePath(setup_.programFolder, text_.LanguageIndex());
    // An open help window turns to the new language's help.
    const bool reload = viewer_->isVisible() && viewer_->helpFile != helpFile;
    viewer_->helpFile = helpFile;
    if (reload) viewer_->Form_Activate();
}

void frmMain::UseLanguage(int index) {
    text_.SetLanguageIndex(index);
    {
        // Showing the language is no choice of one.
        const QSignalBlocker blockLanguage(cboLanguage);
        cboLanguage->setCurrentIndex(cboLanguage->findData(index));
    }
    QCoreApplication::removeTranslator(&qtTranslator_);
    const QString qtLocale = QString::fromLatin1(kLanguages[std::size_t(index)].qtLocale);
    if (qtTranslator_.load(QStringLiteral("qtbase_") + qtLocale,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator_);
    ApplyCaptions();
}

void frmMain::cboLanguage_Click(int index) {
    const int language = cboLanguage->itemData(index).toInt();
    if (running_ || language == text_.LanguageIndex()) return;
    RememberLanguage(language);
    UseLanguage(language);
    // The status labels and tool tips that depend on the window's state, in the new words.
    logic_->Clock_Timer();
    ShowModel();
    // Longer captions widen the window at once, before anything is drawn cut: the areas'
    // layouts take in their new captions first, then the window's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout()) layout()->activate();
}

void frmMain::Clock_Timer() {
    // A tick that comes while a question of a running operation is on screen waits: the
    // operation owns the window's state until it ends.
    if (running_) return;
    logic_->Clock_Timer();
    ShowModel();
}

void frmMain::optEncrypt_Click() {
    logic_->optEncrypt_Click();
    ShowModel();
}

void frmMain::optDecrypt_Click() {
    logic_->optDecrypt_Click();
    ShowModel();
}

void frmMain::RunOperation(Outcome (MainWindowLogic::*operation)()) {
    running_ = true;
    ((*logic_).*operation)();
    running_ = false;
    randomnessWindow_->ShowReport();
    ShowModel();
}

void frmMain::cmdEncryptMessage_Click() {
    RunOperation(&MainWindowLogic::cmdEncryptMessage_Click);
}

void frmMain::cmdDecryptMessage_Click() {
    RunOperation(&MainWindowLogic::cmdDecryptMessage_Click);
}

MainWindowLogic::KeyDialog frmMain::KeyDialogOnScreen() {
    return [this]() -> std::optional<QString> {
        ShowModel();
        keyDialog_->txbKey->clear();
        keyDialog_->exec();
        if (!keyDialog_->useThisKey) return std::nullopt;
        return keyDialog_->keyText();
    };
}

void frmMain::cmdQuickKey_Click() {
    logic_->cmdQuickKey_Click(KeyDialogOnScreen());
    ShowModel();
}

void frmMain::txbQuickKey_Click() {
    logic_->txbQuickKey_Click(KeyDialogOnScreen());
    ShowModel();
}

void frmMain::cmdHideShowQuickKey_Click() {
    logic_->cmdHideShowQuickKey_Click();
    logic_->Clock_Timer();
    ShowModel();
}

void frmMain::cmdClearQuickKey_Click() {
    logic_->cmdClearQuickKey_Click();
    ShowModel();
}

void frmMain::cmdSpecifyFile_Click(int Index) {
    logic_->cmdSpecifyFile_Click(Index);
    logic_->SetTheFocus();
    ShowModel();
}

void frmMain::txbFile_Click(int Index) {
    logic_->txbFile_Click(Index);
    ShowModel();
}

void frmMain::cmdClearFile_Click(int Index) {
    logic_->cmdClearFile_Click(Index);
    ShowModel();
}

void frmMain::cmdLoadSaveTextbox_Click(int Index) {
    logic_->cmdLoadSaveTextbox_Click(Index);
    ShowModel();
}

void frmMain::cmdClearTextbox_Click() {
    logic_->cmdClearTextbox_Click();
    ShowModel();
}

void frmMain::cmdEnlargeTextbox_Click() {
    if (logic_->MayEnlargeTextbox()) largeTextbox_->ShowModally();
    ShowModel();
}

void frmMain::cmdViewCiphertext_Click() {
    randomnessWindow_->setWindowIcon(windowIcon());
    randomnessWindow_->ShowModally(text_.GetProgramText(Entry::kCloseRandomness));
    ShowModel();
}

void frmMain::cmdHelp_Click() {
    if (viewer_->isMinimized()) viewer_->showNormal();
    if (!viewer_->isMinimized() && !viewer_->isMaximized()) {
        const QRect main = frameGeometry();
        viewer_->setGeometry(main.left() + main.width() / 4, main.top() + main.height() / 4,
                             main.width() * 4 / 5, main.height() * 4 / 5);
    }
    ApplyHelpCaptions();
    viewer_->show();
    viewer_->raise();
    viewer_->activateWindow();
}

void frmMain::lblQuillon_Click() {
    OpenWebLink(text_.GetProgramText(Entry::kWebAddress), dialogs_);
}

void frmMain::lblClipboard_Click() {
    logic_->ShowClipboardSize();
    ShowModel();
}

void frmMain::cmdQuit_Click() {
    close();
}

void frmMain::OpenReceivedFile(const QString& path) {
    logic_->OpenReceivedFile(path);
    ShowModel();
}

frmMain::DropPlace frmMain::DropPlaceOf(const QObject* widget) const {
    if (widget == txbFile[0] || widget == cmdSpecifyFile[0]) return DropPlace::FileRow0;
    if (widget == txbFile[1] || widget == cmdSpecifyFile[1] || widget == lblAppendedFile ||
        widget == Frame1)
        return DropPlace::FileRow1;
    if (widget == txbText || widget == txbText->viewport()) return DropPlace::Textbox;
    return DropPlace::None;
}

bool frmMain::AcceptsDrop(DropPlace place) const {
    if (running_) return false;
    switch (place) {
    case DropPlace::FileRow0:
        return logic_->AcceptsDropOnFileRow(0);
    case DropPlace::FileRow1:
        return logic_->AcceptsDropOnFileRow(1);
    case DropPlace::Textbox:
        return logic_->AcceptsDropOnTextbox();
    case DropPlace::None:
        break;
    }
    return false;
}

bool frmMain::FilterDrag(const QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    const DropPlace place = DropPlaceOf(watched);
    auto* drag = static_cast<QDropEvent*>(event);
    if (place == DropPlace::None || drag->mimeData() == nullptr || !drag->mimeData()->hasUrls())
        return false;
    if (!AcceptsDrop(place)) {
        drag->ignore();
        return true;
    }
    drag->acceptProposedAction();
    if (type == QEvent::Drop) {
        // Handled once the drop has finished, so that a message about it does not hold up
        // the program the files were dragged from.
        const QList<QUrl> urls = drag->mimeData()->urls();
        QMetaObject::invokeMethod(
            this,
            [this, place, urls] {
                if (!AcceptsDrop(place)) return;
                if (place == DropPlace::Textbox)
                    logic_->DropOnTextbox(urls);
                else
                    logic_->DropOnFileRow(place == DropPlace::FileRow0 ? 0 : 1, urls);
                ShowModel();
            },
            Qt::QueuedConnection);
    }
    return true;
}

void frmMain::QuitOnSignals(int signalPipe) {
    if (signalPipe < 0) return;
    auto* notifier = new QSocketNotifier(signalPipe, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &frmMain::QuitSignal_Received);
}

void frmMain::QuitSignal_Received() {
    DrainQuitSignalPipe();
    if (quitTimer_ == nullptr) {
        quitTimer_ = new QTimer(this);
        quitTimer_->setInterval(kQuitPollMs);
        connect(quitTimer_, &QTimer::timeout, this, &frmMain::QuitWhenIdle);
    }
    quitTimer_->start();
    QuitWhenIdle();
}

void frmMain::QuitWhenIdle() {
    // A question of the operation, or a dialog, holds its own event loop: it is answered first,
    // and the operation, which sees the signal, stops at its next step.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) {
        modal->close();
        return;
    }
    if (running_) return;
    quitTimer_->stop();
    close();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Closing the window in any way ends the program, without a question.
    Clock->stop();
    logic_->cmdQuit_Click();
    // A message copied from the large textbox does not outlive the program in the clipboard;
    // whatever the user copied since stays.
    largeTextbox_->ClearClipboardIfOurs();
    ShowModel();
    viewer_->close();
    event->accept();
    QCoreApplication::quit();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (FilterDrag(watched, event)) return true;
    if (event->type() == QEvent::KeyPress) {
        // Enter or Space does what a click does on the boxes and the link that act on one.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool activate = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        if (activate && watched == lblQuillon) {
            lblQuillon_Click();
            return true;
        }
        if (activate && watched == txbQuickKey) txbQuickKey_Click();
        for (int i : {0, 1})
            if (activate && watched == txbFile[std::size_t(i)]) txbFile_Click(i);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == txbQuickKey) txbQuickKey_Click();
        for (int i : {0, 1})
            if (watched == txbFile[std::size_t(i)]) txbFile_Click(i);
        if (watched == lblClipboard) lblClipboard_Click();
        if (watched == lblQuillon) lblQuillon_Click();
    } else if (event->type() == QEvent::KeyRelease && watched == cmdHelp &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
