#include "TextSource.h"

#include "Arguments.h"
#include "CliDialogs.h"
#include "CodePage.h"
#include "Console.h"
#include "FileProc.h"
#include "Language.h"
#include "MainWindowLogic.h"
#include "TextEntries.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Every character of the textbox takes at most 3 bytes in UTF-8 and 1 in Windows-1252, so
// more bytes than this are too many characters; reading stops one byte after it.
constexpr qint64 kMostTextBytes = 3 * MaxTextboxChars;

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
    // The receiver's textbox must be able to hold all of it.
    if (bytes.size() > kMostTextBytes || message.size() > MaxTextboxChars) {
        TooLargeErrMsg(out, text, source.name, SizeLimit::Textbox);
        return ExitStatus::Input;
    }
    return ExitStatus::Success;
}
