// The main window's state as the message pipelines and the click handlers read and write it,
// without widgets: the window shows this model and the tests drive it.
#pragma once

#include "text/TextEntries.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

enum class ControlKind { CommandButton, OptionButton, CheckBox, ComboBox, Frame, TextBox, Label };

struct Control {
    explicit Control(ControlKind k) : kind(k) {}
    ControlKind kind;
    QString text; // caption of a button, label or frame; content of a text box
    QString toolTip;
    bool enabled = true;
    bool visible = true;
    bool bold = false;     // option buttons: the selected mode is bold
    bool readOnly = false; // text boxes
};

// How the key box looks: normal, or as the red status line of a running operation.
struct KeyBoxStyle {
    bool red = false;
    bool bold = false;
    bool centred = false;
    bool operator==(const KeyBoxStyle&) const = default;
};

class MainWindowModel {
  public:
    MainWindowModel() = default;
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    Control optEncrypt{ControlKind::OptionButton};
    Control optDecrypt{ControlKind::OptionButton};
    Control cmdEncryptMessage{ControlKind::CommandButton};
    Control cmdDecryptMessage{ControlKind::CommandButton};
    Control cmdViewCiphertext{ControlKind::CommandButton};
    Control cmdQuit{ControlKind::CommandButton};
    Control cmdQuickKey{ControlKind::CommandButton};
    Control cmdHideShowQuickKey{ControlKind::CommandButton};
    Control cmdClearQuickKey{ControlKind::CommandButton};
    Control cmdHelp{ControlKind::CommandButton};
    Control lblQuillon{ControlKind::Label}; // the maker's web link
    Control cmdClearTextbox{ControlKind::CommandButton};
    Control cmdEnlargeTextbox{ControlKind::CommandButton};
    std::array<Control, 2> cmdLoadSaveTextbox{Control(ControlKind::CommandButton),
                                              Control(ControlKind::CommandButton)};
    std::array<Control, 2> cmdSpecifyFile{Control(ControlKind::CommandButton),
                                          Control(ControlKind::CommandButton)};
    std::array<Control, 2> cmdClearFile{Control(ControlKind::CommandButton),
                                        Control(ControlKind::CommandButton)};
    Control txbText{ControlKind::TextBox};
    std::array<Control, 2> txbFile{Control(ControlKind::TextBox), Control(ControlKind::TextBox)};
    Control txbQuickKey{ControlKind::TextBox};
    Control lblAppendedFile{ControlKind::Label};
    Control lblTextbox{ControlKind::Label};
    Control lblClipboard{ControlKind::Label};
    Control lblNoKeySpecified{ControlKind::Label};
    Control Frame1{ControlKind::Frame};       // holds row 1 of the files in decrypt mode
    Control encryptFrame{ControlKind::Frame}; // shown in encrypt mode only

    KeyBoxStyle quickKeyStyle;
    // Which of lblAppendedFile and cmdSpecifyFile(1), sharing one place, is in front.
    bool appendedFileLabelInFront = false;
    // What lblAppendedFile says, so that a change of language says it again in the new words:
    // an entry, followed by a colon where it leads to the row's path.
    Entry appendedFileLabel = Entry::kAppendedFile;
    bool appendedFileLabelColon = false;

    // SavedFileNames holds what each file row showed in each mode, indexed 2 x row, plus 1 in
    // decrypt mode.
    enum FileSlot : std::size_t {
        kFileToAppend = 0,          // row 0, encrypt mode
        kInputFile = 1,             // row 0, decrypt mode
        kOutputFile = 2,            // row 1, encrypt mode
        kFolderForAppendedFile = 3, // row 1, decrypt mode
    };
    static constexpr FileSlot SlotOf(int row, bool encrypt) {
        return FileSlot(2 * row + (encrypt ? 0 : 1));
    }

    bool encryptMode = true; // optEncrypt selected
    bool startupCompleted = false;
    QString key; // as the user gave it; txbQuickKey shows it or its hidden form
    // The key box hides the key: the hide/show-key button offers to show it. Kept apart from the
    // button's caption, which changes with the language.
    bool quickKeyHidden = false;
    QString folderForAppendedFile;
    // The received file whose appended file the user skipped: a folder chosen afterwards is
    // used by the next decryption of that file.
    QString skippedReceivedFile;
    std::array<QString, 4> SavedFileNames;
    std::array<QString, 4> FileButtonCaptions; // indexed as SavedFileNames
    bool RandomnessViewAvailable = false;
    QString ClipboardText; // the clipboard's text at the last look

    // Every control, for SetControlsEnabled.
    std::vector<Control*> controls();

    // What the logic needs of the window around the model; each may stay unset in tests and
    // the command-line tool, where it then does nothing.
    // The clipboard's text.
    std::function<QString()> readClipboard;
    // Puts the keyboard focus on a control.
    std::function<void(Control&)> setFocus;
    // True while the window is visible and enabled, so that focus can go somewhere.
    std::function<bool()> canTakeFocus;
    // Opens a folder in the desktop's file manager.
    std::function<void(const QString&)> showFolder;

    // Asks the window to show the model's current state now; the pipelines call it before
    // long steps, since the window processes no events while they run. Unset: nothing to do.
    std::function<void()> repaint;
    void Repaint() const {
        if (repaint) repaint();
    }
    // While an operation runs the key box is the red status line.
    bool OperationRunning() const { return quickKeyStyle.red; }
};
