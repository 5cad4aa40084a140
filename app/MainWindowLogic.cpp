/*
 * Formats byte counts and runs the main window's shared handlers against the model, reading every
 * caption through the ProgramText lookup and showing every message through UserDialogs. File
 * choice depends on the model's encrypt flag and the row: a file to append is vetted by
 * CheckFileToAppend before it is stored, and a file that is too large is reported through
 * TooLargeErrMsg. The hidden-key handlers use the toggle button's caption as the record of whether
 * the key is shown.
 */
#include "MainWindowLogic.h"

#include "FileProc.h"
#include "Language.h"
#include "MainWindowModel.h"
#include "StrProc.h"
#include "TextEntries.h"
#include "UserDialogs.h"

#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Partial kilobytes count as whole ones: 1025 gives 2, 2048 gives 2.
qint64 KilobytesRoundedUp(qint64 n) {
    return n % 1024 == 0 ? n / 1024 : n / 1024 + 1;
}

// Uses the system locale's grouping, so 61440 shows as "61,440" under an English locale.
QString Grouped(qint64 n) {
    return QLocale::system().toString(n);
}

} // namespace

// 61440 gives "61,440 bytes (60 Kb)". Exactly 1024 gives "1,024 bytes", because the Kb part needs
// more than 1024. A negative count gives "".
QString FormatByteCount(qint64 n) {
    if (n < 0) return QString();
    if (n == 0) return QStringLiteral("0 bytes");
    QString text = Grouped(n) + QStringLiteral(" bytes");
    if (n > 1024)
        text += QStringLiteral(" (") + Grouped(KilobytesRoundedUp(n)) + QStringLiteral(" Kb)");
    return text;
}

// A relative path is first resolved against the current folder. "/home/a/b.txt" gives "/home/a".
QString DriveOfPath(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Frames, text boxes and labels change only when their flag is set. The model is repainted once,
// after every control has been set.
void MainWindowLogic::SetControlsEnabled(bool state, bool frames, bool textboxes, bool labels,
                                         bool checkboxes) {
    for (Control* control : model_.controls()) {
        switch (control->kind) {
        case ControlKind::CommandButton:
        case ControlKind::OptionButton:
        case ControlKind::ComboBox:
            control->enabled = state;
            break;
        case ControlKind::CheckBox:
            control->enabled = state; // and again below when asked: same result
            break;
        case ControlKind::Frame:
            if (frames) control->enabled = state;
            break;
        case ControlKind::TextBox:
            if (textboxes) control->enabled = state;
            break;
        case ControlKind::Label:
            if (labels) control->enabled = state;
            break;
        }
    }
    (void)checkboxes;
    model_.Repaint();
}

// The question defaults to Yes. On Yes, the toggle handler decides what is shown from the button's
// current caption.
bool MainWindowLogic::AskToShowQuickKey() {
    const QString text = text_.GetProgramText(Entry::kKeyIsHidden) + QLatin1Char('\n') +
                         text_.GetProgramText(Entry::kShowKeyQuestion);
    const MsgAnswer answer =
        dialogs_.showMessage({text, text_.GetProgramText(Entry::kHiddenKeyTitle), MsgIcon::None,
                              MsgButtons::YesNo, MsgAnswer::Yes});
    if (answer != MsgAnswer::Yes) return false;
    cmdHideShowQuickKey_Click();
    return true;
}

// The caption is the state here. A button not labelled with the hide text means the key is hidden,
// so the key is copied into the text box and the caption becomes the hide text. Otherwise the box
// is cleared.
void MainWindowLogic::cmdHideShowQuickKey_Click() {
    if (model_.cmdHideShowQuickKey.text != text_.GetProgramText(Entry::kHideKey)) {
        model_.txbQuickKey.text = model_.strQuickKey;
        model_.cmdHideShowQuickKey.text = text_.GetProgramText(Entry::kHideKey);
    } else {
        model_.txbQuickKey.text.clear();
        model_.cmdHideShowQuickKey.text = text_.GetProgramText(Entry::kShowKey);
    }
}

// The checks run in order: name length (the characters after the last "/"), existence, regular
// file, size limit, then emptiness. The first failure shows one message and stops.
bool MainWindowLogic::CheckFileToAppend(const QString& path) {
    const QString title = text_.GetProgramText(Entry::kFileNotUsableTitle);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.size() > MaxFileNameChars) {
        dialogs_.showMessage({text_.GetProgramText(Entry::kFileNameTooLong), title,
                              MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
        return false;
    }
    struct stat info {};
    const bool found = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (!found || !S_ISREG(info.st_mode)) {
        // Only a regular file can be sent: a folder, pipe or device is refused for what it is.
        const int error = !found ? errno : S_ISDIR(info.st_mode) ? EISDIR : EPERM;
        const QString reason = SystemErrorText(error);
        dialogs_.showMessage({path + QLatin1Char('\n') + reason + QLatin1Char('\n') +
                                  text_.GetProgramText(Entry::kFileNotRead),
                              title, MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
        return false;
    }
    const qint64 size = info.st_size;
    // The size is shown in whole kilobytes rounded up, so 2,027,521 bytes shows as "1,981 Kb".
    if (size > MaxAppendedFileBytes) {
        TooLargeErrMsg(path + QLatin1Char('\n') + text_.GetProgramText(Entry::kFileSize) +
                           QStringLiteral(": ") + Grouped(KilobytesRoundedUp(size)) +
                           QStringLiteral(" Kb"),
                       1);
        return false;
    }
    if (size == 0) {
        dialogs_.showMessage({path + QLatin1Char('\n') + text_.GetProgramText(Entry::kFileEmpty),
                              title, MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
        return false;
    }
    return true;
}

// Row 0 in encrypt mode picks a file to append into slot 0. Any other row in encrypt mode picks
// the output zip into slot 2. Row 0 in decrypt mode picks the input zip into slot 1. Any other row
// picks a folder.
void MainWindowLogic::cmdSpecifyFile_Click(int Index) {
    const QString zipFilter =
        text_.GetProgramText(Entry::kMessageFilesFilter) + QStringLiteral(" | *.zip");
    const QString chooseZip = QStringLiteral("--") + text_.GetProgramText(Entry::kChooseZipFile);
    if (model_.blnEncrypt && Index == 0) {
        const QString chosen = dialogs_.chooseOpenFile(
            text_.GetProgramText(Entry::kFileToAppend),
            text_.GetProgramText(Entry::kAllFilesFilter) + QStringLiteral(" | *.*"), true);
        if (chosen.isEmpty()) return;
        // Both views are switched off as soon as a file is chosen, even when the check below then
        // refuses it.
        model_.cmdViewCiphertext.enabled = false;
        model_.RandomnessViewAvailable = false;
        if (!CheckFileToAppend(TrimBlanks(chosen))) return;
        model_.SavedFileNames[0] = chosen;
        model_.txbFile[0].text = chosen;
        model_.cmdClearFile[0].visible = true;
    } else if (model_.blnEncrypt) {
        const QString chosen = dialogs_.chooseOpenFile(
            text_.GetProgramText(Entry::kOutputFile) + chooseZip, zipFilter, false);
        if (chosen.isEmpty()) return;
        model_.SavedFileNames[2] = chosen;
        model_.txbFile[1].text = chosen;
        model_.cmdClearFile[1].visible = true;
    } else if (Index == 0) {
        const QString chosen = dialogs_.chooseOpenFile(
            text_.GetProgramText(Entry::kInputFile) + chooseZip, zipFilter, true);
        if (chosen.isEmpty()) return;
        model_.SavedFileNames[1] = chosen;
        model_.txbFile[0].text = chosen;
        model_.cmdClearFile[0].visible = true;
    } else {
        // A cancelled folder choice still empties the stored folder but leaves the text box as it
        // was.
        model_.strFolderForAppendedFile =
            dialogs_.chooseFolder(text_.GetProgramText(Entry::kChooseAppendFolder));
        if (!model_.strFolderForAppendedFile.isEmpty())
            model_.txbFile[1].text = model_.strFolderForAppendedFile;
    }
}

// Mode 0 reports the text box limit and mode 1 the appended-file limit. Any other mode shows
// nothing. In mode 1 the limit reads "2,027,520 bytes (1,980 Kb)".
void MainWindowLogic::TooLargeErrMsg(const QString& strMsg, int intI) {
    if (intI != 0 && intI != 1) return;
    QString text = strMsg + QStringLiteral("\n\n");
    if (intI == 0) {
        text += text_.GetProgramText(Entry::kTextboxLimit) + QLatin1Char(' ') +
                FormatByteCount(MaxTextboxChars);
    } else {
        text += text_.GetProgramText(Entry::kAppendTooLarge) + QLatin1Char('\n') +
                text_.GetProgramText(Entry::kAppendLimit) + QLatin1Char(' ') +
                FormatByteCount(MaxAppendedFileBytes) + QLatin1Char('.');
    }
    const Entry title = intI == 0 ? Entry::kTextTooLargeTitle : Entry::kAppendTooLargeTitle;
    dialogs_.showMessage(
        {text, text_.GetProgramText(title), MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
}
