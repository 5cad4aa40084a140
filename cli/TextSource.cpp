#include "TextSource.h"

#include "Arguments.h"
#include "CliDialogs.h"
#include "Console.h"
#include "files/FileIo.h"
#include "text/CodePage.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// How much is read of a message text at most. The text's own limit is applied by the
// encryption after the blanks at both ends are dropped; this only keeps an endless input
// (a device, a runaway pipe) out of memory.
constexpr qint64 kMostTextBytes = 16 * 1024 * 1024;

struct Source {
    QString name;  // how a message names it: the path, or which argument
    QString error; // the message when it cannot be read
};

bool ReadBytes(int fd, const Source& source, const CliDialogs& out, QByteArray& bytes) {
    const IoResult read =
        fd >= 0 ? ReadAtMost(fd, kMostTextBytes + 1, bytes) : IoResult::FromErrno(errno);
    if (read) return true;
    out.say(source.error + read.text());
    return false;
}

} // namespace

ExitStatus ReadMessageText(const CliArguments& arguments, const ProgramText& text, CliDialogs& out,
                           QString& message) {
    Source source;
    QByteArray bytes;
    if (arguments.hasText) {
        source.name = text.GetProgramText(Entry::kCliTextArgument);
        message = arguments.text;
    } else if (!arguments.textFile.isEmpty()) {
        source = {arguments.textFile, text.GetProgramText(Entry::kCliTextFileUnreadable) +
                                          QLatin1Char(' ') + arguments.textFile +
                                          QStringLiteral(":\n")};
        const outside::UniqueFd fd(
            ::open(QFile::encodeName(arguments.textFile).constData(), O_RDONLY | O_CLOEXEC));
        if (!ReadBytes(fd.get(), source, out, bytes)) return ExitStatus::Input;
        message = FromCodePage(bytes);
    } else {
        source = {text.GetProgramText(Entry::kCliStandardInput),
                  text.GetProgramText(Entry::kCliStdinUnreadable) + QLatin1Char('\n')};
        if (::isatty(STDIN_FILENO) != 0) out.say(text.GetProgramText(Entry::kCliTypeMessage));
        if (!ReadBytes(STDIN_FILENO, source, out, bytes)) return ExitStatus::Input;
        message = FromCodePage(bytes);
    }
    if (bytes.size() > kMostTextBytes) {
        out.say(source.name + QLatin1Char('\n') + text.GetProgramText(Entry::kTextTooLong));
        return ExitStatus::Input;
    }
    return ExitStatus::Success;
}
