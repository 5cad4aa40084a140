#include "window/StartArguments.h"

#include "files/FileIo.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace {

StartArguments Refused(StartRefusal refusal, const QString& word, int errorNumber = 0) {
    StartArguments start;
    start.refusal = refusal;
    start.word = word;
    start.errorNumber = errorNumber;
    return start;
}

// 0 when path names a regular file, else why it cannot be opened as one.
int NotARegularFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    return S_ISREG(info.st_mode) ? 0 : EPERM;
}

} // namespace

StartArguments ReadStartArguments(const QStringList& arguments) {
    QStringList files;
    bool optionsEnded = false;
    for (const QString& word : arguments) {
        if (!optionsEnded && word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "-" would mean standard input, which the window cannot read a message from.
        if (!optionsEnded && word.startsWith(QLatin1Char('-')))
            return Refused(StartRefusal::UnknownOption, word);
        if (!files.isEmpty()) return Refused(StartRefusal::UnexpectedArgument, word);
        files.append(word);
    }
    StartArguments start;
    if (files.isEmpty()) return start;
    const QString& file = files.front();
    // A file name that does not lead to a file would only be found out at the decrypt
    // button; said at once, the user can mend the command.
    if (file.isEmpty()) return Refused(StartRefusal::NotAFile, file, ENOENT);
    if (const int error = NotARegularFile(file); error != 0)
        return Refused(StartRefusal::NotAFile, file, error);
    start.receivedFile = QFileInfo(file).absoluteFilePath();
    return start;
}

bool DisplayNamed(const QProcessEnvironment& environment) {
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const QString platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (platforms.isEmpty()) return x11 || wayland;
    // "wayland;xcb" tries each in turn; "xcb:option=value" carries the platform's options.
    for (const QString& platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = platform.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("xcb")                ? x11
            : name.startsWith(QLatin1String("wayland")) ? wayland
                                                        : true)
            return true;
    }
    return false;
}

QString StartRefusalText(const StartArguments& start, const ProgramText& text) {
    QString message;
    switch (start.refusal) {
    case StartRefusal::None:
        return {};
    case StartRefusal::UnknownOption:
        message = text.GetProgramText(Entry::kStartUnknownOption) + QLatin1Char(' ') + start.word;
        break;
    case StartRefusal::UnexpectedArgument:
        message =
            text.GetProgramText(Entry::kStartUnexpectedArgument) + QLatin1Char(' ') + start.word;
        break;
    case StartRefusal::NotAFile:
        message = text.GetProgramText(Entry::kStartNotAFile) + QLatin1Char(' ') + start.word +
                  QStringLiteral(":\n") + SystemErrorText(start.errorNumber);
        break;
    }
    return message + QLatin1Char('\n') + text.GetProgramText(Entry::kStartUsage);
}
