/*
 * Checks and reads a file to be appended to a message, and words the refusals. CheckFileToAppend
 * tests, in order, the name's length, that the path is a regular file, its size against
 * MaxAppendedFileBytes, and that it is not empty. AppendCheckedFile then reads the file with the
 * same limit and checks again, by what was read, for too large and empty. Every refusal is one
 * exclamation message with OK, through Refuse or TooLargeErrMsg. FormatByteCount and
 * KilobytesRoundedUp give the sizes in those messages.
 */
#include "message/Checks.h"

#include "files/FileIo.h"
#include "message/Limits.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Rounds up: 1024 gives 1, 1025 gives 2, and 0 gives 0.
qint64 KilobytesRoundedUp(qint64 n) {
    return n % 1024 == 0 ? n / 1024 : n / 1024 + 1;
}

QString Grouped(qint64 n) {
    // Digit grouping follows the system locale, for example 1,048,576 in an English locale.
    return QLocale::system().toString(n);
}

void Refuse(UserDialogs& dialogs, const ProgramText& text, const QString& message) {
    dialogs.showMessage({message, text.GetProgramText(Entry::kFileNotUsableTitle),
                         MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
}

void RefuseUnreadable(UserDialogs& dialogs, const ProgramText& text, const QString& path,
                      int error) {
    Refuse(dialogs, text,
           path + QLatin1Char('\n') + SystemErrorText(error) + QLatin1Char('\n') +
               text.GetProgramText(Entry::kFileNotRead));
}

void RefuseTooLarge(UserDialogs& dialogs, const ProgramText& text, const QString& path,
                    qint64 size) {
    TooLargeErrMsg(dialogs, text,
                   path + QLatin1Char('\n') + text.GetProgramText(Entry::kFileSize) +
                       QStringLiteral(": ") + Grouped(KilobytesRoundedUp(size)) +
                       QStringLiteral(" Kb"),
                   SizeLimit::AppendedFile);
}

void RefuseEmpty(UserDialogs& dialogs, const ProgramText& text, const QString& path) {
    Refuse(dialogs, text, path + QLatin1Char('\n') + text.GetProgramText(Entry::kFileEmpty));
}

} // namespace

QString FormatByteCount(qint64 n) {
    // A negative count gives an empty string.
    if (n < 0) return QString();
    if (n == 0) return QStringLiteral("0 bytes");
    QString text = Grouped(n) + QStringLiteral(" bytes");
    // Kilobytes are added only above 1024: 1024 gives "1,024 bytes", while 1025 gives "1,025 bytes
    // (2 Kb)".
    if (n > 1024)
        text += QStringLiteral(" (") + Grouped(KilobytesRoundedUp(n)) + QStringLiteral(" Kb)");
    return text;
}

void TooLargeErrMsg(UserDialogs& dialogs, const ProgramText& text, const QString& reason,
                    SizeLimit limit) {
    QString message = reason + QStringLiteral("\n\n");
    // The textbox limit and the appended-file limit get different texts, limits and titles.
    if (limit == SizeLimit::Textbox) {
        message += text.GetProgramText(Entry::kTextboxLimit) + QLatin1Char(' ') +
                   FormatByteCount(MaxTextboxChars);
    } else {
        message += text.GetProgramText(Entry::kAppendTooLarge) + QLatin1Char('\n') +
                   text.GetProgramText(Entry::kAppendLimit) + QLatin1Char(' ') +
                   FormatByteCount(MaxAppendedFileBytes) + QLatin1Char('.');
    }
    const Entry title =
        limit == SizeLimit::Textbox ? Entry::kTextTooLargeTitle : Entry::kAppendTooLargeTitle;
    dialogs.showMessage(
        {message, text.GetProgramText(title), MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
}

void RefuseFileNameTooLong(UserDialogs& dialogs, const ProgramText& text) {
    Refuse(dialogs, text, text.GetProgramText(Entry::kFileNameTooLong));
}

bool CheckFileToAppend(UserDialogs& dialogs, const ProgramText& text, const QString& path) {
    // The name is what follows the last '/'. Without a '/', lastIndexOf gives -1 and the whole
    // path is the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.size() > MaxFileNameChars) {
        RefuseFileNameTooLong(dialogs, text);
        return false;
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes.
    const bool found = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (!found || !S_ISREG(info.st_mode)) {
        // Only a regular file can be sent: a folder, pipe or device is refused for what it is.
        RefuseUnreadable(dialogs, text, path,
                         !found                  ? errno
                         : S_ISDIR(info.st_mode) ? EISDIR
                                                 : EPERM);
        return false;
    }
    // Size is checked before emptiness, so a file over the limit is refused as too large.
    if (info.st_size > MaxAppendedFileBytes) {
        RefuseTooLarge(dialogs, text, path, info.st_size);
        return false;
    }
    if (info.st_size == 0) {
        RefuseEmpty(dialogs, text, path);
        return false;
    }
    return true;
}

bool AppendCheckedFile(UserDialogs& dialogs, const ProgramText& text, const QString& path,
                       QByteArray& package) {
    // The package may already hold data, so only growth from this size counts as the file's
    // content.
    const qsizetype before = package.size();
    if (const IoResult read = AppendFileToString(path, package, 0, MaxAppendedFileBytes); !read) {
        if (read.errorNumber() != EFBIG) {
            RefuseUnreadable(dialogs, text, path, read.errorNumber());
            return false;
        }
        // The size to tell: what the file holds now, at least what came beyond the limit.
        RefuseTooLarge(dialogs, text, path,
                       std::max(QFileInfo(path).size(), MaxAppendedFileBytes + 1));
        return false;
    }
    // An unchanged size means the file gave no bytes at read time, even if stat found it non-empty
    // before.
    if (package.size() == before) {
        RefuseEmpty(dialogs, text, path);
        return false;
    }
    return true;
}
