#include "MainWindowLogic.h"

#include "FileProc.h"
#include "Language.h"
#include "MainWindowModel.h"
#include "QuickKey.h"
#include "RandomnessReport.h"
#include "StrProc.h"
#include "TextEntries.h"
#include "UserDialogs.h"

#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <sys/stat.h>

namespace {

qint64 KilobytesRoundedUp(qint64 n) {
    return n % 1024 == 0 ? n / 1024 : n / 1024 + 1;
}

QString Grouped(qint64 n) {
    return QLocale::system().toString(n);
}

} // namespace

QString FormatByteCount(qint64 n) {
    if (n < 0) return QString();
    if (n == 0) return QStringLiteral("0 bytes");
    QString text = Grouped(n) + QStringLiteral(" bytes");
    if (n > 1024)
        text += QStringLiteral(" (") + Grouped(KilobytesRoundedUp(n)) + QStringLiteral(" Kb)");
    return text;
}

void TooLargeErrMsg(UserDialogs& dialogs, const ProgramText& text, const QString& strMsg,
                    SizeLimit limit) {
    QString message = strMsg + QStringLiteral("\n\n");
    if (limit == SizeLimit::Textbox) {
        message += text.GetProgramText(Entry::kTextboxLimit) + QLatin1Char(' ') +
                   FormatByteCount(MaxTextboxChars);
    } else {
        message += text.GetProgramText(Entry::kAppendTooLarge) + QLatin1Char('\n') +
                   text.GetProgramText(Entry::kAppendLimit) + QLatin1Char(' ') +
                   FormatByteCount(MaxAppendedFileBytes) + QLatin1Char('.');
    }
    const int title =
        limit == SizeLimit::Textbox ? Entry::kTextTooLargeTitle : Entry::kAppendTooLargeTitle;
    dialogs.showMessage(
        {message, text.GetProgramText(title), MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
}

bool CheckFileToAppend(UserDialogs& dialogs, const ProgramText& text, const QString& path) {
    const QString title = text.GetProgramText(Entry::kFileNotUsableTitle);
    const auto refuse = [&](const QString& message) {
        dialogs.showMessage({message, title, MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
        return false;
    };
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.size() > MaxFileNameChars) return refuse(text.GetProgramText(Entry::kFileNameTooLong));
    struct stat info {};
    const bool found = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (!found || !S_ISREG(info.st_mode)) {
        // Only a regular file can be sent: a folder, pipe or device is refused for what it is.
        const int error = !found ? errno : S_ISDIR(info.st_mode) ? EISDIR : EPERM;
        return refuse(path + QLatin1Char('\n') + SystemErrorText(error) + QLatin1Char('\n') +
                      text.GetProgramText(Entry::kFileNotRead));
    }
    const qint64 size = info.st_size;
    if (size > MaxAppendedFileBytes) {
        TooLargeErrMsg(dialogs, text,
                       path + QLatin1Char('\n') + text.GetProgramText(Entry::kFileSize) +
                           QStringLiteral(": ") + Grouped(KilobytesRoundedUp(size)) +
                           QStringLiteral(" Kb"),
                       SizeLimit::AppendedFile);
        return false;
    }
    if (size == 0) return refuse(path + QLatin1Char('\n') + text.GetProgramText(Entry::kFileEmpty));
    return true;
}

// What the window shows while a pipeline runs, and the choices it lets the user make then.
class MainWindowLogic::WindowProgress : public PipelineProgress {
  public:
    explicit WindowProgress(MainWindowLogic& logic) : logic_(logic), model_(logic.model_) {}

    void ShowStatus(const QString& statusLine) override {
        if (!statusLine.isEmpty()) model_.Repaint();
        model_.txbQuickKey.text = statusLine;
        if (!statusLine.isEmpty()) model_.quickKeyStyle = {true, true, true};
        model_.Repaint();
    }
    QString OfferFileToAppend() override {
        const MsgAnswer answer = logic_.dialogs_.showMessage(
            {logic_.Text(Entry::kNoFileAppended) + QLatin1Char('\n') +
                 logic_.Text(Entry::kChooseFileToAppend),
             model_.cmdEncryptMessage.text, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::No,
             Question::OfferFileToAppend});
        if (answer == MsgAnswer::Yes) logic_.cmdSpecifyFile_Click(0);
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
    void ShowAppendedFileRow() override {
        model_.lblAppendedFile.text = logic_.Text(Entry::kAppendedFile) + QLatin1Char(':');
        model_.cmdSpecifyFile[1].enabled = true;
        model_.txbFile[1].enabled = true;
        model_.Frame1.visible = true;
        model_.lblAppendedFile.visible = true;
        model_.appendedFileLabelInFront = true;
        model_.txbFile[1].text.clear();
    }
    QString ChooseFolderForAppendedFile() override {
        logic_.cmdSpecifyFile_Click(1);
        return model_.strFolderForAppendedFile;
    }

  private:
    MainWindowLogic& logic_;
    MainWindowModel& model_;
};

MainWindowLogic::MainWindowLogic(MainWindowModel& model, PipelineServices& services)
    : model_(model), services_(services), text_(services.text), dialogs_(services.dialogs),
      pipeline_(services) {}

QString MainWindowLogic::Text(int entry) const {
    return text_.GetProgramText(entry);
}

Outcome MainWindowLogic::cmdEncryptMessage_Click() {
    if (model_.strQuickKey.isEmpty()) {
        NoKeyMessage(dialogs_, text_, true);
        return Outcome::Key;
    }
    if (model_.cmdHideShowQuickKey.text == Text(Entry::kShowKey) && AskToShowQuickKey())
        return Outcome::Declined;

    model_.cmdSpecifyFile[1].visible = true;
    model_.appendedFileLabelInFront = false;
    model_.lblAppendedFile.visible = false;

    if (FileExists(model_.txbFile[1].text)) {
        const MsgAnswer answer = dialogs_.showMessage(
            {Text(Entry::kOverwriteOutput), Text(Entry::kOverwriteOutputTitle), MsgIcon::None,
             MsgButtons::YesNo, MsgAnswer::Yes, Question::OverwriteOutput});
        if (answer != MsgAnswer::Yes) return Outcome::Declined;
    }

    const QString savedKeyBox = model_.txbQuickKey.text;
    SetControlsEnabled(false, {.labels = true});
    model_.cmdQuit.enabled = true;
    model_.blnEncrypt = true;
    model_.cmdViewCiphertext.enabled = false;

    WindowProgress progress(*this);
    const EncryptionResult result = pipeline_.EncryptMessage(
        {model_.txbText.text, model_.txbFile[0].text, model_.txbFile[1].text, model_.strQuickKey},
        progress);
    model_.txbText.text = result.text;
    if (result.outcome == Outcome::Done) {
        dialogs_.showMessage({EncryptionReport(text_, result), model_.cmdEncryptMessage.text,
                              MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok});
    }

    SetControlsEnabled(true, {.labels = true});
    model_.quickKeyStyle = KeyBoxStyle{};
    model_.txbQuickKey.text = savedKeyBox;
    model_.cmdDecryptMessage.enabled = false;
    model_.cmdViewCiphertext.enabled = services_.report.RM[0] > 0 && services_.report.RM[1] > 0;
    return result.outcome;
}

Outcome MainWindowLogic::cmdDecryptMessage_Click() {
    if (model_.strQuickKey.isEmpty()) {
        NoKeyMessage(dialogs_, text_, false);
        return Outcome::Key;
    }
    if (model_.cmdHideShowQuickKey.text == Text(Entry::kShowKey) && AskToShowQuickKey())
        return Outcome::Declined;

    model_.txbText.text.clear();
    model_.cmdSpecifyFile[1].visible = false;
    model_.appendedFileLabelInFront = false;
    model_.lblAppendedFile.visible = false;
    model_.txbFile[1].text.clear();
    model_.SavedFileNames[MainWindowModel::kFolderForAppendedFile].clear();
    model_.Frame1.visible = false;
    model_.RandomnessViewAvailable = false;
    model_.Repaint();

    const QString savedKeyBox = model_.txbQuickKey.text;
    model_.txbQuickKey.text =
        QStringLiteral("     ") + Text(Entry::kDecrypting) + QStringLiteral(" ...     ");
    model_.quickKeyStyle = {true, true, true};
    SetControlsEnabled(false, {.labels = true});
    model_.cmdQuit.enabled = true;

    WindowProgress progress(*this);
    const DecryptionResult result =
        pipeline_.DecryptMessage({model_.txbFile[0].text, QString(), model_.strQuickKey}, progress);
    ApplyDecryption(result);

    SetControlsEnabled(true, {.labels = true});
    model_.quickKeyStyle = KeyBoxStyle{};
    model_.txbQuickKey.text = savedKeyBox;
    model_.cmdEncryptMessage.enabled = false;
    model_.cmdViewCiphertext.enabled = false;
    return result.outcome;
}

void MainWindowLogic::ApplyDecryption(const DecryptionResult& result) {
    model_.txbText.text = result.text;
    switch (result.appendedFile) {
    case AppendedFileState::None:
        break;
    case AppendedFileState::Saved:
        model_.cmdSpecifyFile[1].visible = false;
        model_.lblAppendedFile.visible = true;
        model_.appendedFileLabelInFront = true;
        model_.txbFile[1].text = result.savedPath;
        model_.lblAppendedFile.text = Text(Entry::kAppendedSavedAs) + QLatin1Char(':');
        break;
    case AppendedFileState::Skipped:
        model_.lblAppendedFile.text = Text(Entry::kAppendedNotSaved);
        break;
    case AppendedFileState::WriteFailed:
        model_.lblAppendedFile.text = Text(Entry::kAppendedWriteFailed);
        model_.txbFile[1].text.clear();
        break;
    }
    if (result.outcome != Outcome::Done) return;
    dialogs_.showMessage(
        {DecryptionReport(text_, result) + QStringLiteral("\n\n") + Text(Entry::kTextInTextbox) +
             QLatin1Char('\n') + Text(Entry::kReplyHint) + QStringLiteral("\n'") +
             model_.optEncrypt.text + QStringLiteral("'."),
         model_.cmdDecryptMessage.text, MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok});
}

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
    if (answer != MsgAnswer::Yes) return false;
    cmdHideShowQuickKey_Click();
    return true;
}

void MainWindowLogic::cmdHideShowQuickKey_Click() {
    if (model_.cmdHideShowQuickKey.text != Text(Entry::kHideKey)) {
        model_.txbQuickKey.text = model_.strQuickKey;
        model_.cmdHideShowQuickKey.text = Text(Entry::kHideKey);
    } else {
        model_.txbQuickKey.text.clear();
        model_.cmdHideShowQuickKey.text = Text(Entry::kShowKey);
    }
}

void MainWindowLogic::cmdSpecifyFile_Click(int Index) {
    using M = MainWindowModel;
    const QString zipFilter = Text(Entry::kMessageFilesFilter) + QStringLiteral(" | *.zip");
    const QString chooseZip = QStringLiteral("--") + Text(Entry::kChooseZipFile);
    if (model_.blnEncrypt && Index == 0) {
        const QString chosen =
            dialogs_.chooseOpenFile(Text(Entry::kFileToAppend),
                                    Text(Entry::kAllFilesFilter) + QStringLiteral(" | *.*"), true);
        if (chosen.isEmpty()) return;
        model_.cmdViewCiphertext.enabled = false;
        model_.RandomnessViewAvailable = false;
        if (!CheckFileToAppend(dialogs_, text_, TrimBlanks(chosen))) return;
        model_.SavedFileNames[M::kFileToAppend] = chosen;
        model_.txbFile[0].text = chosen;
        model_.cmdClearFile[0].visible = true;
    } else if (model_.blnEncrypt) {
        const QString chosen =
            dialogs_.chooseOpenFile(Text(Entry::kOutputFile) + chooseZip, zipFilter, false);
        if (chosen.isEmpty()) return;
        model_.SavedFileNames[M::kOutputFile] = chosen;
        model_.txbFile[1].text = chosen;
        model_.cmdClearFile[1].visible = true;
    } else if (Index == 0) {
        const QString chosen =
            dialogs_.chooseOpenFile(Text(Entry::kInputFile) + chooseZip, zipFilter, true);
        if (chosen.isEmpty()) return;
        model_.SavedFileNames[M::kInputFile] = chosen;
        model_.txbFile[0].text = chosen;
        model_.cmdClearFile[0].visible = true;
    } else {
        model_.strFolderForAppendedFile = dialogs_.chooseFolder(Text(Entry::kChooseAppendFolder));
        if (!model_.strFolderForAppendedFile.isEmpty())
            model_.txbFile[1].text = model_.strFolderForAppendedFile;
    }
}

void MainWindowLogic::TooLargeErrMsg(const QString& strMsg, SizeLimit limit) {
    ::TooLargeErrMsg(dialogs_, text_, strMsg, limit);
}
