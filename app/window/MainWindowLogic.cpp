/*
 * Turns the main window's events into changes of a MainWindowModel and runs encryption and
 * decryption through the pipeline, with every message and file or folder choice going through
 * UserDialogs. The two modes share the two file rows: optEncrypt_Click and optDecrypt_Click save
 * the rows' texts into SavedFileNames and bring back those of the other mode, so each mode keeps
 * its own files. During a run, a stack-held WindowProgress writes status lines and results into
 * the model and asks the user on the pipeline's behalf. The key lives in model_.key and is copied
 * into the key box only while it is shown, so RefreshKeyControls, which reads the key from the
 * box, must run while the box shows the key or is empty. Labels and captions come from
 * ProgramText; SetLanguageDependentProgramText also fills FileButtonCaptions, which the mode
 * switches copy onto the row buttons.
 */
#include "window/MainWindowLogic.h"

#include "files/FileIo.h"
#include "files/MailProgram.h"
#include "files/PathNames.h"
#include "files/TempFolders.h"
#include "files/TextFileCheck.h"
#include "key/KeyChecksum.h"
#include "key/KeyMaterial.h"
#include "message/RandomnessReport.h"
#include "secret/ProcessGuard.h"
#include "secret/Wipe.h"
#include "text/CodePage.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"
#include "window/MainWindowModel.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// What the load button's text-file test examines: the first 16 KiB, at most 1 percent of
// unusual control characters.
constexpr qint32 kTextTestBytes = 16384;
constexpr double kTextTestThreshold = 1.0;

// Uses the system locale's digit grouping, so 12345 becomes "12,345" under an English locale.
QString Grouped(qint64 n) {
    return QLocale::system().toString(n);
}

// A count text: the entry with every "2" in it replaced by n with digit grouping.
QString CountText(const QString& entryText, qint64 n) {
    // Works on a copy because QString::replace changes its string in place. With "2 characters"
    // and n = 1500 the result is "1,500 characters"; an entry with two "2"s gets the count twice,
    // and one without a "2" comes back unchanged.
    QString text = entryText;
    return text.replace(QLatin1Char('2'), Grouped(n));
}

// How long a path's file is in bytes; 0 when it cannot be found.
qint64 FileLength(const QString& path) {
    // QFileInfo::size gives 0 both for a missing file and for an empty one, so callers cannot tell
    // the two apart; LoadTextboxFrom reports both as an empty file.
    return QFileInfo(path).size();
}

// The output file is sent as a ZIP archive: a name without an extension gets ".zip", so
// that the receiver's mail program and file dialog recognise it.
QString WithZipExtension(const QString& path) {
    // An empty path (a cancelled dialog) passes through unchanged, so the caller still sees the
    // cancel. Traces: "/a/msg" and "/a/msg." both become "/a/msg.zip", "/a/msg.txt" is kept, and
    // "/a/.x" becomes "/a/.x.zip", since a dot at position 0 does not count as an extension.
    if (path.isEmpty()) return path;
    // With no "/" in the path, lastIndexOf returns -1 and the +1 makes the whole path the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.lastIndexOf(QLatin1Char('.')) > 0 && !name.endsWith(QLatin1Char('.'))) return path;
    return path +
           (name.endsWith(QLatin1Char('.')) ? QStringLiteral("zip") : QStringLiteral(".zip"));
}

} // namespace

// What the window shows while a pipeline runs, and the choices it lets the user make then.
class MainWindowLogic::WindowProgress : public PipelineProgress {
  public:
    // Holds references only, so it must not outlive the MainWindowLogic call that creates it on
    // the stack.
    explicit WindowProgress(MainWindowLogic& logic) : logic_(logic), model_(logic.model_) {}

    void ShowStatus(const QString& statusLine) override {
        // One repaint shows the window and the status line together: each is a full paint of
        // the window, which the user waits for.
        model_.txbQuickKey.text = statusLine;
        // An empty status line leaves the key box's style as it was; a non-empty one gets the same
        // style that the decrypt button sets for its own status line.
        if (!statusLine.isEmpty()) model_.quickKeyStyle = {true, true, true};
        model_.Repaint();
    }
    void ShowPlaintextOnDisk(const QString& notice) override {
        model_.txbQuickKey.text = notice;
        model_.quickKeyStyle = {true, true, true};
        model_.Repaint();
    }
    QString OfferFileToAppend() override {
        // The default answer is No. Whatever follows, row 0's text is returned: it is unchanged
        // when the user answers No, cancels the chooser or has the file refused by
        // CheckFileToAppend, so the pipeline may receive an empty path.
        const MsgAnswer answer = logic_.dialogs_.showMessage(
            {logic_.Text(Entry::kNoFileAppended) + QLatin1Char('\n') +
                 logic_.Text(Entry::kChooseFileToAppend),
             model_.cmdEncryptMessage.text, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::No,
             Question::OfferFileToAppend});
        if (answer == MsgAnswer::Yes) logic_.ChooseFileToAppend();
        return model_.txbFile[0].text;
    }
    void ReceivingStarts() override {
        // The folder row waits until the message shows whether it carries a file.
        model_.cmdSpecifyFile[1].enabled = false;
        model_.txbFile[1].enabled = false;
    }
    void ShowReceivedText(const QString& text) override {
        model_.txbText.text = text;
        model_.Repaint();
    }
    // Row 1 is emptied, so that it shows only the folder the user chooses next.
    void ShowAppendedFileRow() override {
        logic_.SetAppendedFileLabel(Entry::kAppendedFile, true);
        model_.cmdSpecifyFile[1].enabled = true;
        model_.txbFile[1].enabled = true;
        model_.Frame1.visible = true;
        model_.lblAppendedFile.visible = true;
        model_.appendedFileLabelInFront = true;
        model_.txbFile[1].text.clear();
    }
    QString ChooseFolderForAppendedFile() override {
        // UseFolderForAppendedFile stores the folder even when it is empty, so a cancelled choice
        // returns "" here while the row may still show an older text.
        logic_.ChooseFolderForAppendedFile();
        return model_.folderForAppendedFile;
    }
    // A signal that asks the program to quit stops the operation at its next step.
    bool CancelRequested() const override { return QuitSignal() != 0; }

  private:
    MainWindowLogic& logic_;
    MainWindowModel& model_;
};

// text_ and dialogs_ are the same objects the pipeline receives through services, so the window
// and the pipeline speak the same language and show their messages the same way.
MainWindowLogic::MainWindowLogic(MainWindowModel& model, PipelineServices& services)
    : model_(model), services_(services), text_(services.text), dialogs_(services.dialogs),
      pipeline_(services) {}

QString MainWindowLogic::Text(Entry entry) const {
    return text_.GetProgramText(entry);
}

Outcome MainWindowLogic::cmdEncryptMessage_Click() {
    if (model_.key.isEmpty()) {
        // The missing-key message here is given true, and the decrypt button gives false.
        NoKeyMessage(dialogs_, text_, true);
        return Outcome::Key;
    }
    // AskToShowQuickKey returns true only after the user chose to show the key; the run then
    // stops, so the key can be read before the button is pressed again. Answering No runs with the
    // key still hidden.
    if (model_.quickKeyHidden && AskToShowQuickKey()) return Outcome::Declined;

    model_.cmdSpecifyFile[1].visible = true;
    model_.appendedFileLabelInFront = false;
    model_.lblAppendedFile.visible = false;

    // This is where the overwrite question is asked, because ChooseOutputFile lets the caller ask
    // once ".zip" has been added; the default is Yes, and any other answer stops before anything
    // is written.
    if (FileExists(model_.txbFile[1].text)) {
        const MsgAnswer answer = dialogs_.showMessage(
            {Text(Entry::kOverwriteOutput), Text(Entry::kOverwriteOutputTitle), MsgIcon::None,
             MsgButtons::YesNo, MsgAnswer::Yes, Question::OverwriteOutput});
        if (answer != MsgAnswer::Yes) return Outcome::Declined;
    }

    // Status lines overwrite the key box during the run; its text is put back afterwards.
    const QString savedKeyBox = model_.txbQuickKey.text;
    SetControlsEnabled(false, {.labels = true});
    // Everything else is disabled, but Quit stays usable while the pipeline runs.
    model_.cmdQuit.enabled = true;
    model_.encryptMode = true;
    model_.cmdViewCiphertext.enabled = false;

    WindowProgress progress(*this);
    const QString output = model_.txbFile[1].text;
    const EncryptionResult result = pipeline_.EncryptMessage(
        {model_.txbText.text, model_.txbFile[0].text, output, model_.key}, progress);
    // The textbox takes the pipeline's text whatever the outcome, not only on success.
    model_.txbText.text = result.text;

    SetControlsEnabled(true, {.labels = true});
    model_.quickKeyStyle = KeyBoxStyle{};
    // The saved text is restored only after quickKeyStyle has been reset, so the box is back to
    // its normal look before the completion box appears.
    model_.txbQuickKey.text = savedKeyBox;
    model_.cmdDecryptMessage.enabled = false;
    model_.cmdViewCiphertext.enabled = services_.report.RM[0] > 0 && services_.report.RM[1] > 0;
    ShowOperationEnd();
    if (result.outcome == Outcome::Done) {
        MessageRequest report{EncryptionReport(text_, result), model_.cmdEncryptMessage.text,
                              MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok};
        // Pressing this extra button makes showMessage return Extra, and only then is the output
        // path, captured before the run, handed to the mail program.
        report.extraButton = Text(Entry::kAttachToEmail);
        if (dialogs_.showMessage(report) == MsgAnswer::Extra) AttachToEmail(output);
    }
    return result.outcome;
}

void MainWindowLogic::AttachToEmail(const QString& output) {
    // IoResult converts to true on success. On failure the message gives the mail program's reason
    // and the output file's folder, and the folder is then opened if the model provides a
    // showFolder hook.
    const IoResult started = AttachToNewEmail(output);
    if (started) return;
    const QString folder = FolderOfFile(output);
    Say(Text(Entry::kMailProgramFailed) + QLatin1Char('\n') + started.text() + QLatin1Char('\n') +
            Text(Entry::kOutputFileFolder) + QLatin1Char(' ') + folder,
        model_.cmdEncryptMessage.text);
    if (model_.showFolder) model_.showFolder(folder);
}

Outcome MainWindowLogic::cmdDecryptMessage_Click() {
    if (model_.key.isEmpty()) {
        NoKeyMessage(dialogs_, text_, false);
        return Outcome::Key;
    }
    if (model_.quickKeyHidden && AskToShowQuickKey()) return Outcome::Declined;

    // A folder chosen after the appended file of this very file was skipped is where it goes
    // now: the receiver chose it for that purpose, and is not asked again.
    const QString folder = model_.txbFile[0].text == model_.skippedReceivedFile &&
                                   model_.txbFile[1].text == model_.folderForAppendedFile
                               ? model_.folderForAppendedFile
                               : QString();
    // The marker is used once only: ApplyDecryption sets it again if this run also skips the
    // appended file.
    model_.skippedReceivedFile.clear();
    model_.txbText.text.clear();
    model_.cmdSpecifyFile[1].visible = false;
    model_.appendedFileLabelInFront = false;
    model_.lblAppendedFile.visible = false;
    model_.txbFile[1].text.clear();
    model_.SavedFileNames[MainWindowModel::kFolderForAppendedFile].clear();
    model_.Frame1.visible = false;
    model_.RandomnessViewAvailable = false;
    // The emptied window is painted before the run starts, so no text from the previous message
    // stays on screen while decrypting.
    model_.Repaint();

    const QString savedKeyBox = model_.txbQuickKey.text;
    // The status line is padded with five spaces on each side and given the same style as the
    // encrypt run's status lines.
    model_.txbQuickKey.text =
        QStringLiteral("     ") + Text(Entry::kDecrypting) + QStringLiteral(" ...     ");
    model_.quickKeyStyle = {true, true, true};
    SetControlsEnabled(false, {.labels = true});
    model_.cmdQuit.enabled = true;

    WindowProgress progress(*this);
    const DecryptionResult result =
        pipeline_.DecryptMessage({model_.txbFile[0].text, folder, model_.key}, progress);
    // Applied before the controls are enabled again, so the row states it sets (for example the
    // folder button hidden after a save) take effect first.
    ApplyDecryption(result);

    SetControlsEnabled(true, {.labels = true});
    // The received message stays in the textbox: decrypt mode loads no file over it.
    model_.cmdLoadSaveTextbox[0].enabled = false;
    model_.quickKeyStyle = KeyBoxStyle{};
    model_.txbQuickKey.text = savedKeyBox;
    model_.cmdEncryptMessage.enabled = false;
    model_.cmdViewCiphertext.enabled = false;
    ShowOperationEnd();
    // The completion box appears only for Done; refusals and failures have already been reported
    // through dialogs_.
    if (result.outcome == Outcome::Done) ReportDecryption(result);
    return result.outcome;
}

void MainWindowLogic::ShowOperationEnd() {
    // The window is back to normal, counts included, before the completion box goes up over
    // it: the box must not sit over a status line that still says the run goes on.
    ShowTextboxSize();
    model_.Repaint();
}

// Puts the received text into the textbox, then shows in row 1 what became of an appended file, if
// the message had one.
void MainWindowLogic::ApplyDecryption(const DecryptionResult& result) {
    model_.txbText.text = result.text;
    // The row tells what became of an appended file, also when its folder was known beforehand.
    if (result.appendedFile != AppendedFileState::None) {
        model_.Frame1.visible = true;
        model_.txbFile[1].enabled = true;
    }
    switch (result.appendedFile) {
    case AppendedFileState::None:
        break;
    // The saved file's path replaces the folder in row 1, under a label ending in ":".
    case AppendedFileState::Saved:
        model_.cmdSpecifyFile[1].visible = false;
        model_.lblAppendedFile.visible = true;
        model_.appendedFileLabelInFront = true;
        model_.txbFile[1].text = result.savedPath;
        SetAppendedFileLabel(Entry::kAppendedSavedAs, true);
        break;
    case AppendedFileState::Skipped:
        // The folder button and box stay at hand, so the receiver can choose a folder and
        // decrypt again.
        SetAppendedFileLabel(Entry::kAppendedNotSaved, false);
        // Records which received file had its appended file skipped. The next decrypt compares
        // this with row 0, and row 1 with folderForAppendedFile, to decide whether to use the
        // folder without asking again.
        model_.skippedReceivedFile = model_.txbFile[0].text;
        model_.cmdSpecifyFile[1].text =
            model_.FileButtonCaptions[MainWindowModel::kFolderForAppendedFile];
        model_.cmdSpecifyFile[1].visible = true;
        model_.cmdSpecifyFile[1].enabled = true;
        model_.txbFile[1].enabled = true;
        break;
    case AppendedFileState::WriteFailed:
        SetAppendedFileLabel(Entry::kAppendedWriteFailed, false);
        // Row 1 is emptied, so it does not show a folder as though something had been written
        // there.
        model_.txbFile[1].text.clear();
        break;
    }
}

void MainWindowLogic::ReportDecryption(const DecryptionResult& result) {
    // The message reads: the decryption report, a blank line, kTextInTextbox, a line break,
    // kReplyHint, a line break, then the encrypt option's caption in single quotes followed by a
    // period.
    dialogs_.showMessage(
        {DecryptionReport(text_, result) + QStringLiteral("\n\n") + Text(Entry::kTextInTextbox) +
             QLatin1Char('\n') + Text(Entry::kReplyHint) + QStringLiteral("\n'") +
             model_.optEncrypt.text + QStringLiteral("'."),
         model_.cmdDecryptMessage.text, MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok});
}

// Command buttons, option buttons, combo boxes and check boxes always follow enabled; frames, text
// boxes and labels follow it only when flagged in also. With {.labels = true}, for example, frames
// and text boxes keep their state. The window is repainted at the end.
void MainWindowLogic::SetControlsEnabled(bool enabled, AlsoEnable also) {
    for (Control* control : model_.controls()) {
        switch (control->kind) {
        case ControlKind::CommandButton:
        case ControlKind::OptionButton:
        case ControlKind::ComboBox:
        case ControlKind::CheckBox:
            control->enabled = enabled;
            break;
        case ControlKind::Frame:
            if (also.frames) control->enabled = enabled;
            break;
        case ControlKind::TextBox:
            if (also.textboxes) control->enabled = enabled;
            break;
        case ControlKind::Label:
            if (also.labels) control->enabled = enabled;
            break;
        }
    }
    model_.Repaint();
}

bool MainWindowLogic::AskToShowQuickKey() {
    const QString text =
        Text(Entry::kKeyIsHidden) + QLatin1Char('\n') + Text(Entry::kShowKeyQuestion);
    const MsgAnswer answer =
        dialogs_.showMessage({text, Text(Entry::kHiddenKeyTitle), MsgIcon::None, MsgButtons::YesNo,
                              MsgAnswer::Yes, Question::ShowHiddenKey});
    // Returns true only on Yes, after the key has been made visible.
    if (answer != MsgAnswer::Yes) return false;
    cmdHideShowQuickKey_Click();
    return true;
}

void MainWindowLogic::cmdHideShowQuickKey_Click() {
    if (model_.quickKeyHidden) {
        // Hiding only empties the key box; model_.key keeps the key, and showing it copies it back
        // into the box.
        model_.txbQuickKey.text = model_.key;
        SetQuickKeyHidden(false);
    } else {
        model_.txbQuickKey.text.clear();
        SetQuickKeyHidden(true);
    }
}

void MainWindowLogic::SetAppendedFileLabel(Entry entry, bool colon) {
    // The entry and the colon are kept in the model, so SetLanguageDependentProgramText can
    // rebuild the label in a newly chosen language.
    model_.appendedFileLabel = entry;
    model_.appendedFileLabelColon = colon;
    model_.lblAppendedFile.text = Text(entry) + (colon ? QStringLiteral(":") : QString());
}

void MainWindowLogic::SetQuickKeyHidden(bool hidden) {
    model_.quickKeyHidden = hidden;
    // The caption names the action the button performs: show while the key is hidden, hide while
    // it is shown.
    model_.cmdHideShowQuickKey.text = Text(hidden ? Entry::kShowKey : Entry::kHideKey);
}

void MainWindowLogic::cmdSpecifyFile_Click(int Index) {
    // The mode picks the meaning of each row: in encrypt mode row 0 is the file to append and row
    // 1 the output file; in decrypt mode row 0 is the received file and row 1 the folder for its
    // appended file.
    if (model_.encryptMode && Index == 0)
        ChooseFileToAppend();
    else if (model_.encryptMode)
        ChooseOutputFile();
    else if (Index == 0)
        ChooseInputFile();
    else
        ChooseFolderForAppendedFile();
}

void MainWindowLogic::ChooseFileToAppend() {
    // Only an existing file may be chosen; the filter is the localized description followed by " |
    // *.*".
    const QString chosen =
        dialogs_.chooseOpenFile(Chooser::FileToAppend, Text(Entry::kFileToAppend),
                                Text(Entry::kAllFilesFilter) + QStringLiteral(" | *.*"), true);
    if (!chosen.isEmpty()) UseFileToAppend(chosen);
}

void MainWindowLogic::ChooseOutputFile() {
    // The encrypt button asks before an existing output file is replaced, once the name is
    // final: the dialog must not ask about the name before ".zip" is added.
    const QString chosen = WithZipExtension(dialogs_.chooseSaveFile(
        Chooser::OutputFile,
        Text(Entry::kOutputFile) + QStringLiteral("--") + Text(Entry::kChooseZipFile),
        MessageFilesFilter(), ReplaceQuestion::ByCaller));
    // On cancel, neither the row nor its saved slot changes.
    if (chosen.isEmpty()) return;
    model_.SavedFileNames[MainWindowModel::kOutputFile] = chosen;
    model_.txbFile[1].text = chosen;
    model_.cmdClearFile[1].visible = true;
}

void MainWindowLogic::ChooseInputFile() {
    const QString chosen = dialogs_.chooseOpenFile(Chooser::InputFile,
                                                   Text(Entry::kInputFile) + QStringLiteral("--") +
                                                       Text(Entry::kChooseZipFile),
                                                   MessageFilesFilter(), true);
    if (!chosen.isEmpty()) UseInputFile(chosen);
}

void MainWindowLogic::ChooseFolderForAppendedFile() {
    // A cancelled choice passes "" on.
    UseFolderForAppendedFile(
        dialogs_.chooseFolder(Chooser::FolderForAppendedFile, Text(Entry::kChooseAppendFolder)));
}

QString MainWindowLogic::MessageFilesFilter() const {
    return Text(Entry::kMessageFilesFilter) + QStringLiteral(" | *.zip");
}

void MainWindowLogic::UseFileToAppend(const QString& chosen) {
    // The randomness view is disabled before the test, so it is off even when the file is refused.
    DisableRandomnessView();
    // The test examines the path with its blanks trimmed, while the row and the saved slot keep
    // the path as it was chosen.
    if (!CheckFileToAppend(dialogs_, text_, TrimBlanks(chosen))) return;
    model_.SavedFileNames[MainWindowModel::kFileToAppend] = chosen;
    model_.txbFile[0].text = chosen;
    model_.cmdClearFile[0].visible = true;
}

void MainWindowLogic::UseInputFile(const QString& chosen) {
    // A received file is taken without any test here; decryption checks it when it runs.
    model_.SavedFileNames[MainWindowModel::kInputFile] = chosen;
    model_.txbFile[0].text = chosen;
    model_.cmdClearFile[0].visible = true;
}

void MainWindowLogic::UseFolderForAppendedFile(const QString& folder) {
    // The folder is stored even when empty, but row 1 changes only for a non-empty one. After a
    // cancel, the row may therefore show an old folder that no longer matches
    // folderForAppendedFile, and the next decrypt does not use it without asking.
    model_.folderForAppendedFile = folder;
    if (!folder.isEmpty()) model_.txbFile[1].text = folder;
}

void MainWindowLogic::TooLargeErrMsg(const QString& reason, SizeLimit limit) {
    ::TooLargeErrMsg(dialogs_, text_, reason, limit);
}

void MainWindowLogic::Say(const QString& text, const QString& title) const {
    // Every message sent through here has an exclamation icon and a single OK button.
    dialogs_.showMessage({text, title, MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
}

void MainWindowLogic::DisableRandomnessView() {
    model_.cmdViewCiphertext.enabled = false;
    model_.RandomnessViewAvailable = false;
}

// ---------------------------------------------------------------------------------------
// Start-up and shut-down
// ---------------------------------------------------------------------------------------

void MainWindowLogic::InitializeMainWindow() {
    // Sets the start state: the report is reset, encrypt mode is set through optEncrypt_Click, and
    // the textbox, size labels, key box and key are emptied.
    services_.report.Reset();
    services_.report.ClearRM();
    model_.RandomnessViewAvailable = false;
    model_.lblAppendedFile.visible = false;
    // optEncrypt_Click copies FileButtonCaptions onto the row buttons, so they show whatever
    // SetLanguageDependentProgramText last put there.
    optEncrypt_Click();
    model_.lblTextbox.text.clear();
    model_.lblClipboard.text.clear();
    model_.txbText.text.clear();
    model_.txbQuickKey.text.clear();
    model_.key.clear();
    model_.lblNoKeySpecified.visible = false;
}

void MainWindowLogic::SetLanguageDependentProgramText() {
    model_.txbQuickKey.toolTip = Text(Entry::kQuickKeyTip);
    model_.optEncrypt.text = Text(Entry::kEncryptOption);
    model_.optDecrypt.text = Text(Entry::kDecryptOption);
    model_.cmdClearTextbox.text = Text(Entry::kClear);
    model_.cmdViewCiphertext.text = Text(Entry::kViewRandomness);
    model_.cmdLoadSaveTextbox[0].text = Text(Entry::kLoadTextbox);
    model_.cmdLoadSaveTextbox[1].text = Text(Entry::kSaveTextbox);
    model_.cmdEnlargeTextbox.text = Text(Entry::kEnlargeTextbox);
    ShowTextboxSize();
    ShowClipboardSize();
    SetAppendedFileLabel(model_.appendedFileLabel, model_.appendedFileLabelColon);
    // One kClear entry serves all three clear buttons.
    for (Control* clear :
         {&model_.cmdClearFile[0], &model_.cmdClearFile[1], &model_.cmdClearQuickKey})
        clear->text = Text(Entry::kClear);
    model_.cmdQuickKey.text = Text(Entry::kSetKey);
    model_.cmdEncryptMessage.text = Text(Entry::kEncryptButton);
    model_.cmdDecryptMessage.text = Text(Entry::kDecryptButton);
    model_.cmdHelp.text = Text(Entry::kHelp);
    model_.cmdQuit.text = Text(Entry::kQuit);

    using M = MainWindowModel;
    model_.FileButtonCaptions[M::kFileToAppend] = Text(Entry::kFileToAppend);
    model_.FileButtonCaptions[M::kOutputFile] = Text(Entry::kOutputFile);
    model_.FileButtonCaptions[M::kInputFile] = Text(Entry::kInputFile);
    model_.FileButtonCaptions[M::kFolderForAppendedFile] = Text(Entry::kAppendedFile);
    // Until start-up has completed, the row buttons always get the encrypt-mode captions, whatever
    // encryptMode says.
    const bool encryptCaptions = !model_.startupCompleted || model_.encryptMode;
    for (int row : {0, 1})
        model_.cmdSpecifyFile[row].text =
            model_.FileButtonCaptions[M::SlotOf(row, encryptCaptions)];
    // The button keeps saying show or hide, whatever the language was.
    SetQuickKeyHidden(model_.quickKeyHidden);
    model_.lblNoKeySpecified.text = Text(Entry::kNoKeySpecified);
    model_.Repaint();
}

void MainWindowLogic::CompleteStartup() {
    // While startupCompleted is false, this clears the key without the Yes/No question and without
    // calling Clock_Timer.
    cmdClearQuickKey_Click();
    model_.encryptFrame.visible = model_.encryptMode;
    // With the key box now empty, the key counts as not set: the no-key label shows and the key
    // counts as hidden.
    RefreshKeyControls();
}

void MainWindowLogic::cmdQuit_Click() {
    // Both copies of the key, the model's and the key box's, are wiped before the temporary folder
    // is removed.
    Wipe(model_.key);
    Wipe(model_.txbQuickKey.text);
    services_.tempFolder.RemoveMsgTempFolder();
}

// ---------------------------------------------------------------------------------------
// Modes and status
// ---------------------------------------------------------------------------------------

void MainWindowLogic::optEncrypt_Click() {
    // A mode change is ignored while an operation runs; optDecrypt_Click has no such check.
    if (model_.OperationRunning()) return;
    using M = MainWindowModel;
    model_.cmdLoadSaveTextbox[0].enabled = true;
    model_.optEncrypt.bold = true;
    model_.optDecrypt.bold = false;
    model_.encryptMode = true;
    model_.txbText.readOnly = false;

    // Swaps the rows: the decrypt-mode texts go into their slots, and the encrypt-mode texts come
    // back. A received file in row 0, for example, is kept in the kInputFile slot until decrypt
    // mode is chosen again.
    model_.SavedFileNames[M::kInputFile] = model_.txbFile[0].text;
    model_.SavedFileNames[M::kFolderForAppendedFile] = model_.txbFile[1].text;
    model_.txbFile[0].text = model_.SavedFileNames[M::kFileToAppend];
    model_.txbFile[1].text = model_.SavedFileNames[M::kOutputFile];

    model_.encryptFrame.visible = true;
    model_.cmdSpecifyFile[0].text = model_.FileButtonCaptions[M::kFileToAppend];
    model_.cmdSpecifyFile[0].enabled = true;
    model_.txbFile[0].enabled = true;
    // This brings back the value that optDecrypt_Click stored in RandomnessViewAvailable.
    model_.cmdViewCiphertext.enabled = model_.RandomnessViewAvailable;

    // The output row lives in the frame that a decryption hides until a file arrives; in
    // encrypt mode it must always be there.
    model_.Frame1.visible = true;
    model_.cmdSpecifyFile[1].text = model_.FileButtonCaptions[M::kOutputFile];
    model_.cmdSpecifyFile[1].enabled = true;
    model_.cmdSpecifyFile[1].visible = true;
    model_.appendedFileLabelInFront = false;
    model_.lblAppendedFile.visible = false;
    model_.txbFile[1].enabled = true;
    model_.cmdClearFile[1].visible = !model_.txbFile[1].text.isEmpty();

    model_.cmdEncryptMessage.enabled = true;
    model_.cmdDecryptMessage.enabled = false;
    ShowClipboardSize();
    model_.Repaint();
    SetTheFocus();
}

void MainWindowLogic::optDecrypt_Click() {
    using M = MainWindowModel;
    model_.cmdLoadSaveTextbox[0].enabled = false;
    model_.optDecrypt.bold = true;
    model_.optEncrypt.bold = false;
    model_.encryptMode = false;
    model_.txbText.readOnly = true;

    // This mirrors optEncrypt_Click: the file to append and the output file are kept, and the
    // received file and the folder come back.
    model_.SavedFileNames[M::kFileToAppend] = model_.txbFile[0].text;
    model_.SavedFileNames[M::kOutputFile] = model_.txbFile[1].text;
    model_.txbFile[0].text = model_.SavedFileNames[M::kInputFile];
    model_.txbFile[1].text = model_.SavedFileNames[M::kFolderForAppendedFile];

    model_.encryptFrame.visible = false;
    model_.cmdSpecifyFile[1].visible = false;
    model_.lblAppendedFile.visible = true;
    model_.appendedFileLabelInFront = true;
    model_.cmdSpecifyFile[0].text = model_.FileButtonCaptions[M::kInputFile];
    model_.cmdSpecifyFile[0].enabled = true;
    model_.txbFile[0].enabled = true;

    // The randomness button's state is kept here, because decrypt mode disables the button.
    model_.RandomnessViewAvailable = model_.cmdViewCiphertext.enabled;
    model_.cmdViewCiphertext.enabled = false;
    model_.cmdClearFile[1].visible = false;
    model_.cmdEncryptMessage.enabled = false;
    model_.cmdDecryptMessage.enabled = true;
    ShowClipboardSize();
    model_.Repaint();
    // With no folder in row 1, its button is disabled.
    if (model_.txbFile[1].text.isEmpty()) model_.cmdSpecifyFile[1].enabled = false;
    SetTheFocus();
}

// Recomputes everything that follows from the current state: both size labels, the checksum tool
// tips, the textbox buttons and the tool tips of empty rows. cmdQuickKey_Click and
// cmdClearQuickKey_Click call it directly as well.
void MainWindowLogic::Clock_Timer() {
    ShowTextboxSize();
    ShowClipboardSize();
    // Without a key the tooltip text is empty, which clears the checksum from both buttons.
    const QString checksum = model_.key.isEmpty() ? QString()
                                                  : Text(Entry::kKeyChecksum) + QLatin1Char(' ') +
                                                        QString::number(KeyChecksum(model_.key));
    model_.cmdEncryptMessage.toolTip = checksum;
    model_.cmdDecryptMessage.toolTip = checksum;

    const bool hasText = !model_.txbText.text.isEmpty();
    model_.cmdClearTextbox.enabled = hasText;
    model_.cmdLoadSaveTextbox[1].enabled = hasText;
    model_.cmdEnlargeTextbox.enabled = hasText;
    model_.txbText.toolTip = !hasText && model_.encryptMode ? Text(Entry::kTextboxTip) : QString();

    const auto tipWhenEmpty = [this](int row, Entry entry) {
        model_.txbFile[row].toolTip = model_.txbFile[row].text.isEmpty() ? Text(entry) : QString();
    };
    if (model_.encryptMode) {
        tipWhenEmpty(0, Entry::kFileToAppendTip);
        tipWhenEmpty(1, Entry::kOutputFileTip);
    } else {
        tipWhenEmpty(0, Entry::kInputFileTip);
        model_.txbFile[1].toolTip.clear();
    }
    model_.cmdClearFile[0].visible = !model_.txbFile[0].text.isEmpty();
    // Row 1's clear button shows only in encrypt mode, where the row holds the output file.
    model_.cmdClearFile[1].visible = model_.encryptMode && !model_.txbFile[1].text.isEmpty();
}

void MainWindowLogic::ShowTextboxSize() {
    // QString::size counts UTF-16 units. One unit gives kTextboxOneChar; 0 and any other count go
    // through CountText, so 0 shows as "0" in the plural text.
    const qint64 n = model_.txbText.text.size();
    model_.lblTextbox.text =
        n == 1 ? Text(Entry::kTextboxOneChar) : CountText(Text(Entry::kTextboxChars), n);
}

void MainWindowLogic::ShowClipboardSize() {
    // Without a readClipboard hook the clipboard counts as empty and shows kClipboardEmpty.
    model_.ClipboardText = model_.readClipboard ? model_.readClipboard() : QString();
    const qint64 n = model_.ClipboardText.size();
    if (n == 0) {
        model_.lblClipboard.text = Text(Entry::kClipboardEmpty);
    } else {
        model_.lblClipboard.text =
            n == 1 ? Text(Entry::kClipboardOneChar) : CountText(Text(Entry::kClipboardChars), n);
    }
}

void MainWindowLogic::SetTheFocus() {
    // When the canTakeFocus hook answers false, nothing is done, including the size refresh.
    if (model_.canTakeFocus && !model_.canTakeFocus()) return;
    ShowTextboxSize();
    ShowClipboardSize();
    if (!model_.setFocus) return;
    // Focus goes in this order: the key button when no key is set, then the decrypt button in
    // decrypt mode, then the encrypt button. When none of them applies, the focus stays where it
    // is.
    if (model_.cmdQuickKey.enabled && model_.key.isEmpty())
        model_.setFocus(model_.cmdQuickKey);
    else if (!model_.encryptMode && model_.cmdDecryptMessage.enabled)
        model_.setFocus(model_.cmdDecryptMessage);
    else if (model_.cmdEncryptMessage.enabled)
        model_.setFocus(model_.cmdEncryptMessage);
}

void MainWindowLogic::txbText_Change() {
    model_.cmdViewCiphertext.enabled = false;
}

// ---------------------------------------------------------------------------------------
// File rows
// ---------------------------------------------------------------------------------------

void MainWindowLogic::txbFile_Click(int Index) {
    // A click on an empty row acts like its file button; a row that already holds a path is left
    // alone.
    if (model_.txbFile[Index].text.isEmpty()) {
        cmdSpecifyFile_Click(Index);
        SetTheFocus();
    }
}

void MainWindowLogic::cmdClearFile_Click(int Index) {
    model_.txbFile[Index].text.clear();
    // Only the slot of the current mode is cleared; the other mode's slot for the same row is
    // kept.
    model_.SavedFileNames[MainWindowModel::SlotOf(Index, model_.encryptMode)].clear();
    model_.cmdClearFile[Index].visible = false;
}

// ---------------------------------------------------------------------------------------
// The key area
// ---------------------------------------------------------------------------------------

void MainWindowLogic::cmdQuickKey_Click(const KeyDialog& keyDialog) {
    // The key counts as hidden here only while the hide/show button is visible.
    const bool hidden = model_.cmdHideShowQuickKey.visible && model_.quickKeyHidden;
    model_.cmdHideShowQuickKey.visible = false;
    model_.cmdClearQuickKey.visible = false;
    // The key box shows the key again, so that what follows reads the current key.
    if (hidden) cmdHideShowQuickKey_Click();
    // A confirmed key is trimmed and becomes both the key box text and model_.key. On cancel the
    // key is unchanged, and it is hidden again if it was hidden before.
    if (const std::optional<QString> confirmed = keyDialog()) {
        model_.txbQuickKey.text = TrimBlanks(*confirmed);
        model_.key = model_.txbQuickKey.text;
        RefreshKeyControls();
    } else {
        // RefreshKeyControls marks a set key as shown, so the hidden state has to be put back
        // after it.
        RefreshKeyControls();
        if (hidden) cmdHideShowQuickKey_Click();
    }
    Clock_Timer();
}

void MainWindowLogic::txbQuickKey_Click(const KeyDialog& keyDialog) {
    // A click on a box that holds the key, or is empty because the key is hidden, does nothing.
    if (model_.txbQuickKey.text.isEmpty()) cmdQuickKey_Click(keyDialog);
}

// Takes the key from the key box, so the box must show the key or be empty: called while a key is
// hidden, it would empty model_.key. A set key counts as shown, and no key as hidden.
void MainWindowLogic::RefreshKeyControls() {
    const bool set = !model_.txbQuickKey.text.isEmpty();
    model_.cmdHideShowQuickKey.visible = set;
    model_.cmdClearQuickKey.visible = set;
    model_.lblNoKeySpecified.visible = !set;
    SetQuickKeyHidden(!set);
    model_.key = model_.txbQuickKey.text;
}

void MainWindowLogic::cmdClearQuickKey_Click() {
    // After start-up, the key is shown before the question so the user sees what would be cleared;
    // the default is No, and any other answer than Yes leaves the key shown and puts the focus on
    // the key button.
    if (model_.startupCompleted) {
        model_.txbQuickKey.text = model_.key;
        SetQuickKeyHidden(false);
        const MsgAnswer answer = dialogs_.showMessage(
            {Text(Entry::kClearKeyQuestion), model_.cmdClearQuickKey.text, MsgIcon::None,
             MsgButtons::YesNo, MsgAnswer::No, Question::ClearKey});
        if (answer != MsgAnswer::Yes) {
            if (model_.setFocus) model_.setFocus(model_.cmdQuickKey);
            return;
        }
    }
    // Both copies are wiped: the key and the key box text.
    Wipe(model_.key);
    Wipe(model_.txbQuickKey.text);
    model_.cmdHideShowQuickKey.visible = false;
    model_.cmdClearQuickKey.visible = false;
    model_.lblNoKeySpecified.visible = true;
    model_.cmdEncryptMessage.toolTip.clear();
    model_.cmdDecryptMessage.toolTip.clear();
    if (model_.startupCompleted) Clock_Timer();
}

// ---------------------------------------------------------------------------------------
// The textbox
// ---------------------------------------------------------------------------------------

void MainWindowLogic::cmdLoadSaveTextbox_Click(int Index) {
    if (Index == 0)
        LoadTextbox();
    else
        SaveTextbox();
}

void MainWindowLogic::LoadTextbox() {
    // No filter is given, so any file may be picked; the text-file test in LoadTextboxFrom decides
    // afterwards whether it can be loaded.
    const QString path =
        dialogs_.chooseOpenFile(Chooser::LoadText, Text(Entry::kLoadTextTitle), QString(), true);
    if (path.isEmpty()) {
        SetTheFocus();
        return;
    }
    LoadTextboxFrom(path);
}

void MainWindowLogic::LoadTextboxFrom(const QString& path) {
    DisableRandomnessView();
    const QString title = model_.cmdLoadSaveTextbox[0].text;
    const qint64 size = FileLength(path);
    // A size of 0 covers both an empty file and one that cannot be found.
    if (size == 0) {
        Say(path + QLatin1Char('\n') + Text(Entry::kFileEmpty), Text(Entry::kFileNotUsableTitle));
    } else if (size > MaxTextboxChars) {
        TooLargeErrMsg(path + QLatin1Char(' ') + Text(Entry::kFileSize) + QStringLiteral(": ") +
                           FormatByteCount(size),
                       SizeLimit::Textbox);
    } else {
        TextFileFindings findings;
        const qint16 kind =
            IsTextFile(path, kTextTestBytes, kTextTestThreshold, TextExtension::LookAt, findings);
        // Only kinds from kTextCrLf to kTextCrOnly are loaded, a range check that relies on those
        // constants lying next to each other. The file's code page text is then converted for the
        // textbox.
        if (kind >= kTextCrLf && kind <= kTextCrOnly) {
            TextLines lines;
            if (const IoResult read = ReadTextLines(path, lines, EmptyLines::Keep, 0); read)
                model_.txbText.text = FromCodePage(lines.text);
            else
                Say(Text(Entry::kCannotLoadText) + QStringLiteral(": ") + read.text(), title);
        } else {
            std::optional<Entry> entry;
            switch (kind) {
            case kNotText:
                entry = Entry::kNotText;
                break;
            case kTextRich:
                entry = Entry::kRichText;
                break;
            case kTextUtf16Or32:
                entry = Entry::kUnicodeText;
                break;
            case kTextFileEmpty:
            case kTextShorterThan5:
                entry = Entry::kFileTooShort;
                break;
            case kTextPathEmpty:
                entry = Entry::kNoFileName;
                break;
            default:
                // An unknown negative kind is reported as a failed examination; an unknown kind of
                // 0 or above shows the path alone.
                if (kind < 0) entry = Entry::kCannotExamineFile;
                break;
            }
            Say(path + (entry ? QLatin1Char('\n') + Text(*entry) : QString()), title);
        }
    }
    SetTheFocus();
}

void MainWindowLogic::SaveTextbox() {
    // With an empty textbox, the message appears with an empty title and no dialog opens.
    if (model_.txbText.text.isEmpty()) {
        Say(Text(Entry::kTextboxEmpty), QString());
        return;
    }
    // Here the file dialog itself asks before an existing file is replaced.
    const QString path = dialogs_.chooseSaveFile(Chooser::SaveText, Text(Entry::kSaveTextTitle),
                                                 QString(), ReplaceQuestion::ByDialog);
    if (path.isEmpty()) return;
    // The text is converted to the code page before writing; on failure the message shows
    // IoResult's text under kErrorTitle.
    if (const IoResult written = WriteTextFile(ToCodePage(model_.txbText.text), path); !written)
        Say(written.text(), Text(Entry::kErrorTitle));
}

void MainWindowLogic::cmdClearTextbox_Click() {
    model_.txbText.text.clear();
    ShowTextboxSize();
    DisableRandomnessView();
}

// Returns false after telling the user the textbox is empty, so the large window is not opened on
// nothing.
bool MainWindowLogic::MayEnlargeTextbox() {
    if (!model_.txbText.text.isEmpty()) return true;
    Say(Text(Entry::kTextboxEmpty), QString());
    return false;
}

// ---------------------------------------------------------------------------------------
// Dropped files and folders, and a received file named at start-up
// ---------------------------------------------------------------------------------------

bool MainWindowLogic::AcceptsDropOnFileRow(int row) const {
    // Drops are refused while an operation runs and on rows other than 0 and 1; row 1 accepts only
    // in decrypt mode, where it holds a folder.
    if (model_.OperationRunning() || row < 0 || row > 1) return false;
    return row == 0 || !model_.encryptMode;
}

bool MainWindowLogic::AcceptsDropOnTextbox() const {
    // The textbox accepts drops only in encrypt mode, where it is writable.
    return !model_.OperationRunning() && model_.encryptMode;
}

QString MainWindowLogic::DroppedPath(const QList<QUrl>& urls, DropItem expected,
                                     const QString& title) {
    // The checks run in this order: exactly one item, a local file, then the kind expected. Two
    // files dropped, for example, stop at kDropOneFile before any path is looked at. Every refusal
    // is reported under the caller's title and returns "", which callers take as a refusal.
    if (urls.size() != 1) {
        Say(Text(Entry::kDropOneFile), title);
        return {};
    }
    const QUrl& url = urls.front();
    if (!url.isLocalFile()) {
        Say(Text(Entry::kDropNotLocal) + QLatin1Char('\n') + url.toDisplayString(), title);
        return {};
    }
    const QString path = url.toLocalFile();
    const bool folder = QFileInfo(path).isDir();
    if (expected == DropItem::File && folder) {
        Say(Text(Entry::kDropFolderForFile) + QLatin1Char('\n') + path, title);
        return {};
    }
    if (expected == DropItem::Folder && !folder) {
        Say(Text(Entry::kDropFileForFolder) + QLatin1Char('\n') + path, title);
        return {};
    }
    return path;
}

void MainWindowLogic::DropOnFileRow(int row, const QList<QUrl>& urls) {
    if (!AcceptsDropOnFileRow(row)) return;
    using M = MainWindowModel;
    // The message title is the caption of the row's button in the current mode.
    const QString title = model_.FileButtonCaptions[M::SlotOf(row, model_.encryptMode)];
    const DropItem expected = row == 1 ? DropItem::Folder : DropItem::File;
    const QString path = DroppedPath(urls, expected, title);
    if (path.isEmpty()) return;
    if (row == 1)
        UseFolderForAppendedFile(path);
    else if (model_.encryptMode)
        UseFileToAppend(path);
    else
        UseInputFile(path);
    SetTheFocus();
}

void MainWindowLogic::DropOnTextbox(const QList<QUrl>& urls) {
    if (!AcceptsDropOnTextbox()) return;
    const QString path = DroppedPath(urls, DropItem::File, model_.cmdLoadSaveTextbox[0].text);
    // Goes through the same size and text-file tests as the load button.
    if (!path.isEmpty()) LoadTextboxFrom(path);
}

void MainWindowLogic::OpenReceivedFile(const QString& path) {
    // The mode is switched first, so that optDecrypt_Click saves the encrypt-mode row 0 before
    // UseInputFile writes the received file into row 0 and its decrypt-mode slot; in the other
    // order, the path would be saved as the file to append.
    if (model_.encryptMode) optDecrypt_Click();
    UseInputFile(path);
    SetTheFocus();
}
