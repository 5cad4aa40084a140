#include "KeySource.h"

#include "CliDialogs.h"
#include "CodePage.h"
#include "Console.h"
#include "FileProc.h"
#include "Language.h"
#include "QuickKey.h"
#include "TextEntries.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// No key line is longer; a longer one fails the key rule anyway.
constexpr qint64 kLongestKeyLine = 4096;

enum class Entered { Line, Cancelled, Failed };

struct KeyText {
    ExitStatus status = ExitStatus::Success;
    QString key;
    QString source; // where it came from, for the key rule's message
};

// The terminal without echo, line editing or signal keys for as long as it lives, so the key
// is never shown and Ctrl-C can be answered without leaving the terminal silent.
class HiddenInput {
  public:
    explicit HiddenInput(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) {
            error_ = errno;
            return;
        }
        termios raw = saved_;
        raw.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &raw) == 0;
        if (!active_) error_ = errno;
    }
    ~HiddenInput() {
        if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    // 0, or why the terminal could not be set up.
    int error() const { return error_; }

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
    int error_ = 0;
};

// Drops the last UTF-8 character of line.
void EraseLastCharacter(QByteArray& line) {
    while (!line.isEmpty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
        line.chop(1);
    if (!line.isEmpty()) line.chop(1);
}

// Reads one line from the terminal byte by byte: Enter ends it, Ctrl-C (or Ctrl-D on an empty
// line) cancels, Backspace and Ctrl-U edit it.
Entered ReadHiddenLine(int fd, QByteArray& line, int& error) {
    constexpr char kInterrupt = 0x03, kEndOfFile = 0x04, kBackspace = 0x08, kKill = 0x15,
                   kDelete = 0x7F;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return Entered::Failed;
        }
        if (n == 0) return line.isEmpty() ? Entered::Cancelled : Entered::Line;
        if (c == '\n' || c == '\r') return Entered::Line;
        if (c == kInterrupt) return Entered::Cancelled;
        if (c == kEndOfFile) {
            if (line.isEmpty()) return Entered::Cancelled;
            return Entered::Line;
        }
        if (c == kBackspace || c == kDelete)
            EraseLastCharacter(line);
        else if (c == kKill)
            line.clear();
        else if (static_cast<unsigned char>(c) >= 0x20 && line.size() < kLongestKeyLine)
            line.append(c);
    }
}

KeyText FromFile(const QString& path, const ProgramText& text, const CliDialogs& out) {
    KeyText result;
    result.source = text.GetProgramText(Entry::kCliKeyFromFile) + QLatin1Char(' ') + path;
    QByteArray bytes;
    QString failure;
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd) failure = SystemErrorText(errno);
    if (!fd || !ReadAtMost(fd.get(), kLongestKeyLine, bytes, failure)) {
        out.say(text.GetProgramText(Entry::kCliKeyFileUnreadable) + QLatin1Char(' ') + path +
                QStringLiteral(":\n") + failure);
        result.status = ExitStatus::Key;
        return result;
    }
    // The first line, without its line break (LF or CR LF).
    qsizetype end = bytes.indexOf('\n');
    if (end < 0) end = bytes.size();
    if (end > 0 && bytes[end - 1] == '\r') --end;
    result.key = FromCodePage(bytes.left(end));
    bytes.fill('\0');
    return result;
}

KeyText FromTerminal(const ProgramText& text, const CliDialogs& out) {
    KeyText result;
    result.source = text.GetProgramText(Entry::kCliKeyFromTerminal);
    if (::isatty(STDIN_FILENO) == 0) {
        out.say(text.GetProgramText(Entry::kCliNoTerminal));
        result.status = ExitStatus::Key;
        return result;
    }
    QByteArray line;
    int error = 0;
    Entered entered = Entered::Failed;
    {
        // Echo goes off before the prompt shows, so nothing typed after it is ever echoed.
        const HiddenInput hidden(STDIN_FILENO);
        WriteText(stderr, text.GetProgramText(Entry::kCliKeyPrompt) + QLatin1Char(' '));
        error = hidden.error();
        if (error == 0) entered = ReadHiddenLine(STDIN_FILENO, line, error);
    }
    WriteText(stderr, QStringLiteral("\n"));
    if (entered == Entered::Cancelled) {
        out.say(text.GetProgramText(Entry::kCliKeyCancelled));
        result.status = ExitStatus::Declined;
    } else if (entered == Entered::Failed) {
        out.say(text.GetProgramText(Entry::kCliTerminalUnreadable) + QLatin1Char('\n') +
                SystemErrorText(error));
        result.status = ExitStatus::Key;
    } else {
        result.key = FromCodePage(line);
    }
    line.fill('\0');
    return result;
}

KeyText FromSources(const QString& keyFile, const ProgramText& text, const CliDialogs& out) {
    if (!keyFile.isEmpty()) return FromFile(keyFile, text, out);
    if (qEnvironmentVariableIsSet("SEALPOST_KEY")) {
        KeyText result;
        result.source = text.GetProgramText(Entry::kCliKeyFromEnvironment);
        result.key = FromCodePage(qgetenv("SEALPOST_KEY"));
        return result;
    }
    return FromTerminal(text, out);
}

} // namespace

ExitStatus ObtainKey(const QString& keyFile, const ProgramText& text, const CliDialogs& out,
                     QString& key) {
    KeyText found = FromSources(keyFile, text, out);
    if (found.status != ExitStatus::Success) return found.status;
    const qsizetype significant = NormaliseKey(found.key).size();
    if (significant < kShortestKey || significant > kLongestKey) {
        const int unit = significant == 1 ? Entry::kSignificantChar : Entry::kSignificantChars;
        out.say(text.GetProgramText(Entry::kCliKeyRule) + QLatin1Char('\n') +
                text.GetProgramText(Entry::kCliKeyHas) + QLatin1Char(' ') +
                QString::number(significant) + QLatin1Char(' ') + text.GetProgramText(unit) +
                QStringLiteral(".\n") + text.GetProgramText(Entry::kCliKeyFrom) + QLatin1Char(' ') +
                found.source + QLatin1Char('.'));
        found.key.fill(QLatin1Char(' '));
        return ExitStatus::Key;
    }
    if (const QString unusable = KeyCharactersWithoutByte(found.key); !unusable.isEmpty()) {
        out.say(text.GetProgramText(Entry::kKeyCharsWithoutByte) + QLatin1Char(' ') + unusable +
                QLatin1Char('\n') + text.GetProgramText(Entry::kCliKeyFrom) + QLatin1Char(' ') +
                found.source + QLatin1Char('.'));
        found.key.fill(QLatin1Char(' '));
        return ExitStatus::Key;
    }
    // Kept as the key dialog keeps a confirmed key, so that both give the same files.
    key = StoredKeyText(found.key);
    found.key.fill(QLatin1Char(' '));
    return ExitStatus::Success;
}
