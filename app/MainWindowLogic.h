// The main window's handlers that the message pipelines share with the window: enabling
// controls, the hidden-key question, file choice and the size-limit message. They act on
// the model and talk to the user only through UserDialogs, so they run without widgets.
#pragma once

#include <QString>

class MainWindowModel;
class ProgramText;
class UserDialogs;

inline constexpr qint64 MaxTextboxChars = 61440;
inline constexpr qint64 MaxAppendedFileBytes = 2027520;
inline constexpr int MaxFileNameChars = 990;

// "61,440 bytes (60 Kb)": digit grouping; the kilobytes above 1024 bytes, rounded up.
QString FormatByteCount(qint64 n);
// The folder that holds a path: what a message names as "the drive" of a file.
QString DriveOfPath(const QString& path);

class MainWindowLogic {
  public:
    MainWindowLogic(MainWindowModel& model, const ProgramText& text, UserDialogs& dialogs)
        : model_(model), text_(text), dialogs_(dialogs) {}

    // Enabled <- state on every command button, option button, check box and combo box; and
    // on frames, text boxes, labels and check boxes again when the flags ask for them.
    void SetControlsEnabled(bool state, bool frames, bool textboxes, bool labels, bool checkboxes);
    // Asks whether to show the hidden key; Yes shows it and returns true.
    bool AskToShowQuickKey();
    void cmdHideShowQuickKey_Click();
    // File choice of row Index in the current mode (file to append, output file, input file,
    // folder for an appended file).
    void cmdSpecifyFile_Click(int Index);
    // The checks on a file to append: true when it may be appended; otherwise the refusal has
    // been shown. Used by the file choice and by the command-line tool.
    bool CheckFileToAppend(const QString& path);
    void TooLargeErrMsg(const QString& strMsg, int intI);

  private:
    MainWindowModel& model_;
    const ProgramText& text_;
    UserDialogs& dialogs_;
};
