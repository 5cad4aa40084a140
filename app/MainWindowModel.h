// The main window's state as the message pipelines and the click handlers read and write it,
// without widgets: the window shows this model, the command-line tool and the tests drive it.
#pragma once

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

    bool blnEncrypt = true; // optEncrypt selected
    bool blnStartupCompleted = false;
    QString strQuickKey;
    QString strFolderForAppendedFile;
    std::array<QString, 4> SavedFileNames;
    bool RandomnessViewAvailable = false;

    // Every control, for SetControlsEnabled.
    std::vector<Control*> controls();

    // Asks the window to show the model's current state now; the pipelines call it before
    // long steps, since the window processes no events while they run. Unset: nothing to do.
    std::function<void()> repaint;
    void Repaint() const {
        if (repaint) repaint();
    }
};
