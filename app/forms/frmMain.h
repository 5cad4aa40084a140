// The main window: the message textbox, the key area, the two file rows and the buttons that
// encrypt and decrypt. It shows a MainWindowModel and forwards every event to MainWindowLogic;
// it also owns what the program needs for its whole life (libraries, program text, the
// temporary folder) and the other windows.
#pragma once

#include "bindings/DigestLib.h"
#include "bindings/Squeeze.h"
#include "bindings/Tumbler.h"
#include "bindings/Utilpack.h"
#include "files/TempFolders.h"
#include "message/Pipelines.h"
#include "message/RandomSequence.h"
#include "message/RandomnessReport.h"
#include "secret/LockedBox.h"
#include "text/LanguageChoice.h"
#include "text/ProgramText.h"
#include "window/MainWindowLogic.h"
#include "window/MainWindowModel.h"

#include <QTranslator>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class UserDialogs;
class frmKeyboardWithDisplay;
class frmLargeTextbox;
class frmRandomnessGraphic;
class frmView;

// Where the program finds its files and how it talks to the user; tests change them.
struct MainWindowSetup {
    QString programFolder = ProgramFolder();
    QString tempBase;               // "" for the usual base of temporary folders
    UserDialogs* dialogs = nullptr; // nullptr for the real message boxes and file dialogs
};

class frmMain : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* ProductName = "Sealpost";
    static constexpr const char* ProductCode = "SLP";
    static constexpr int MajorVersion = 3;
    static constexpr int MinorVersion = 0;

    explicit frmMain(MainWindowSetup setup = {});
    ~frmMain() override;

    // Loads the program text and sets the window up. False when the program text could not
    // be read: the reason has been shown and the program must end.
    bool Form_Load();
    // Quits as the Quit button does once a byte arrives on signalPipe (the read end that
    // InstallQuitSignalHandlers gives): at once, or after the operation under way has stopped.
    void QuitOnSignals(int signalPipe);

    // "3.0": major and minor version as plain numbers.
    static QString VersionText();
    // The program-text file's name: the product code in lower case and ".dat".
    static QString ProgramTextFileName();

    MainWindowModel& model() { return model_; }
    MainWindowLogic& logic() { return *logic_; }
    RandomnessReport& report() { return report_; }
    frmKeyboardWithDisplay& keyDialog() { return *keyDialog_; }
    frmRandomnessGraphic& randomnessWindow() { return *randomnessWindow_; }
    frmView& helpViewer() { return *viewer_; }
    frmLargeTextbox& largeTextbox() { return *largeTextbox_; }
    const QString& temporaryFolder() const { return tempFolder_.path(); }
    const RandomSequence& randomSequence() const { return *random_; }

    // The model's state on the widgets.
    void ShowModel();
    // One tick of the clock (also run by the timer every second).
    void Clock_Timer();

    // Handlers; each forwards to the logic and shows the model again.
    void optEncrypt_Click();
    void optDecrypt_Click();
    void cmdEncryptMessage_Click();
    void cmdDecryptMessage_Click();
    void cmdQuickKey_Click();
    void txbQuickKey_Click();
    void cmdHideShowQuickKey_Click();
    void cmdClearQuickKey_Click();
    void cmdSpecifyFile_Click(int Index);
    void txbFile_Click(int Index);
    void cmdClearFile_Click(int Index);
    void cmdLoadSaveTextbox_Click(int Index);
    void cmdClearTextbox_Click();
    void cmdEnlargeTextbox_Click();
    void cmdViewCiphertext_Click();
    void cmdHelp_Click();
    void lblQuillon_Click();
    void lblClipboard_Click();
    void cmdQuit_Click();
    // The language selector: every window speaks the chosen language at once, and the choice
    // is remembered for the next start.
    void cboLanguage_Click(int index);

    // Started with a received file: decrypt mode with the file as the input file.
    void OpenReceivedFile(const QString& path);

    // The controls, named as the program names them.
    QRadioButton* optEncrypt = nullptr;
    QRadioButton* optDecrypt = nullptr;
    QPlainTextEdit* txbText = nullptr;
    QLineEdit* txbQuickKey = nullptr;
    QPushButton* cmdQuickKey = nullptr;
    QPushButton* cmdHideShowQuickKey = nullptr;
    QPushButton* cmdClearQuickKey = nullptr;
    QLabel* lblNoKeySpecified = nullptr;
    std::array<QLineEdit*, 2> txbFile{};
    std::array<QPushButton*, 2> cmdSpecifyFile{};
    std::array<QPushButton*, 2> cmdClearFile{};
    QLabel* lblAppendedFile = nullptr;
    std::array<QPushButton*, 2> cmdLoadSaveTextbox{};
    QPushButton* cmdClearTextbox = nullptr;
    QPushButton* cmdEnlargeTextbox = nullptr;
    QPushButton* cmdViewCiphertext = nullptr;
    QPushButton* cmdEncryptMessage = nullptr;
    QPushButton* cmdDecryptMessage = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdQuit = nullptr;
    QLabel* lblTextbox = nullptr;
    QLabel* lblClipboard = nullptr;
    QLabel* lblQuillon = nullptr;
    QLabel* lblLanguage = nullptr;
    QComboBox* cboLanguage = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* encryptFrame = nullptr;
    QTimer* Clock = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void QuitSignal_Received();
    // Answers a question on screen as Escape would, until no operation runs; then quits.
    void QuitWhenIdle();
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Where a drag over the window would leave its files.
    enum class DropPlace { None, FileRow0, FileRow1, Textbox };
    DropPlace DropPlaceOf(const QObject* widget) const;
    bool AcceptsDrop(DropPlace place) const;
    // A drag of files or addresses over a drop place: accepted where the place takes drops
    // in the current mode, the drop handed to the logic. False for anything else, which the
    // widget handles as usual (text dragged into the textbox).
    bool FilterDrag(const QObject* watched, QEvent* event);

    // A model control and the widget that shows it.
    struct Binding {
        Control* control;
        QWidget* widget;
    };

    // The window's areas, top to bottom, each built with its controls.
    void BuildControls();
    QWidget* BuildModeStrip();
    QWidget* BuildKeyArea();
    QLayout* BuildTextArea();
    QLayout* BuildStatusLabels();
    QLayout* BuildFileRows();
    QLayout* BuildActionButtons();
    void AcceptDrops();
    void ConnectHandlers();
    // The program text's language everywhere: captions of every window, the toolkit's own texts.
    void UseLanguage(int index);
    void BindControls();
    void ApplyFontsAndColours();
    void ApplyCaptions();
    // The help window's title, close caption and file in the current language.
    void ApplyHelpCaptions();
    // The accessible names of the file rows' boxes, from the captions they stand behind.
    void NameFileRows();
    QWidget* WidgetOf(const Control& control) const;
    void RunOperation(Outcome (MainWindowLogic::*operation)());
    // The key dialog shown modally, as the logic asks for it.
    MainWindowLogic::KeyDialog KeyDialogOnScreen();

    MainWindowSetup setup_;
    std::unique_ptr<UserDialogs> ownDialogs_;
    UserDialogs& dialogs_;
    Utilpack utilpack_;
    ProgramText text_{utilpack_};
    Squeeze squeeze_;
    DigestLib digest_;
    Tumbler tumbler_;
    MessageTempFolder tempFolder_;
    // The generator makes each message's filler and disguise: out of swap like the key.
    LockedBox<RandomSequence> random_;
    RandomnessReport report_{utilpack_, text_};
    std::unique_ptr<PipelineServices> services_;
    MainWindowModel model_;
    std::unique_ptr<MainWindowLogic> logic_;
    std::vector<Binding> bindings_;
    bool running_ = false; // an encryption or decryption is under way
    QTimer* quitTimer_ = nullptr;
    // The toolkit's own texts (file choosers, message-box buttons) in the program's language.
    QTranslator qtTranslator_;

    frmKeyboardWithDisplay* keyDialog_ = nullptr;
    frmRandomnessGraphic* randomnessWindow_ = nullptr;
    frmView* viewer_ = nullptr;
    frmLargeTextbox* largeTextbox_ = nullptr;
};
