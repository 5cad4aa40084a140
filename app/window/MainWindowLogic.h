// The main window's handlers without widgets: the encrypt and decrypt buttons (which build a
// request from the window's state, run the pipeline and show its outcome), the hidden-key
// question, file choice and the size-limit message. They act on the model and talk to the user
// only through UserDialogs, so the window, the tests and the tool all run the same code.
#pragma once

#include "message/Checks.h"
#include "message/Limits.h"
#include "message/Pipelines.h"
#include "text/TextEntries.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class MainWindowModel;
class ProgramText;
class UserDialogs;

// Kinds of control that SetControlsEnabled sets besides the buttons, option buttons, check
// boxes and combo boxes, which it always sets.
struct AlsoEnable {
    bool frames = false;
    bool textboxes = false;
    bool labels = false;
};

class MainWindowLogic {
  public:
    MainWindowLogic(MainWindowModel& model, PipelineServices& services);

    // The encrypt button: key and output checks, the window's state around the run, then the
    // pipeline on what the window holds.
    Outcome cmdEncryptMessage_Click();
    // The decrypt button: the same for the input file; the text lands in the textbox.
    Outcome cmdDecryptMessage_Click();

    // Start-up: the window's state before and after the captions are applied.
    void InitializeMainWindow();
    void SetLanguageDependentProgramText();
    void CompleteStartup();
    // Quit, and closing the window by any means: the key blanked, the temporary folder gone.
    void cmdQuit_Click();

    // The two modes.
    void optEncrypt_Click();
    void optDecrypt_Click();
    // Every second: status labels, tool tips and the buttons that depend on the textbox.
    void Clock_Timer();
    void ShowTextboxSize();
    void ShowClipboardSize();
    void SetTheFocus();
    void txbText_Change();

    // File rows.
    void txbFile_Click(int Index);
    void cmdClearFile_Click(int Index);

    // The key area. The dialog is the window's: it returns the key field when the user
    // confirmed a key, nothing when they closed it.
    using KeyDialog = std::function<std::optional<QString>()>;
    void cmdQuickKey_Click(const KeyDialog& keyDialog);
    void txbQuickKey_Click(const KeyDialog& keyDialog);
    void RefreshKeyControls();
    void cmdClearQuickKey_Click();

    // The textbox: load (Index 0) or save (Index 1), clear, and whether it may be enlarged
    // (an empty textbox is refused with a message).
    void cmdLoadSaveTextbox_Click(int Index);
    void cmdClearTextbox_Click();
    bool MayEnlargeTextbox();

    void SetControlsEnabled(bool enabled, AlsoEnable also);
    // Asks whether to show the hidden key; Yes shows it and returns true.
    bool AskToShowQuickKey();
    void cmdHideShowQuickKey_Click();
    // File choice of row Index in the current mode (file to append, output file, input file,
    // folder for an appended file).
    void cmdSpecifyFile_Click(int Index);
    void TooLargeErrMsg(const QString& reason, SizeLimit limit);

    // Files and folders dropped onto the window. Row 0 takes a file (the file to append, with
    // the file choice's checks, or the input file), row 1 in decrypt mode a folder for the
    // appended file, the textbox in encrypt mode a text file to load as the load button
    // does. Several items, a non-local address and the wrong kind of item are refused with a
    // message titled with the place's caption.
    bool AcceptsDropOnFileRow(int row) const;
    bool AcceptsDropOnTextbox() const;
    void DropOnFileRow(int row, const QList<QUrl>& urls);
    void DropOnTextbox(const QList<QUrl>& urls);

    // A received file named when the program was started: decrypt mode, with the file as the
    // input file; the key and the decrypt button are left to the user.
    void OpenReceivedFile(const QString& path);

  private:
    enum class DropItem { File, Folder };
    class WindowProgress;
    QString Text(Entry entry) const;
    // The key box's hidden state and the caption that goes with it in the current language.
    void SetQuickKeyHidden(bool hidden);
    // What the appended file's label says, kept to be said again in another language.
    void SetAppendedFileLabel(Entry entry, bool colon);
    void ApplyDecryption(const DecryptionResult& result);
    // The completion box of a decryption.
    void ReportDecryption(const DecryptionResult& result);
    // A new e-mail with the output attached; when the mail program cannot be reached, the
    // user hears why and gets the output's folder instead.
    void AttachToEmail(const QString& output);
    // The window's state after a run, shown before any completion box.
    void ShowOperationEnd();
    void LoadTextbox();
    void LoadTextboxFrom(const QString& path);
    // The file choices, each asking for one thing and taking what was chosen; the click handler
    // and the pipeline's questions both use them, so a question never runs a handler.
    void ChooseFileToAppend();
    void ChooseOutputFile();
    void ChooseInputFile();
    void ChooseFolderForAppendedFile();
    QString MessageFilesFilter() const;
    void UseFileToAppend(const QString& chosen);
    void UseInputFile(const QString& chosen);
    void UseFolderForAppendedFile(const QString& folder);
    // The one local path of a drop of the expected kind; "" when refused (the refusal shown).
    QString DroppedPath(const QList<QUrl>& urls, DropItem expected, const QString& title);
    void SaveTextbox();
    void Say(const QString& text, const QString& title) const;
    void DisableRandomnessView();

    MainWindowModel& model_;
    PipelineServices& services_;
    const ProgramText& text_;
    UserDialogs& dialogs_;
    MessagePipelines pipeline_;
};
