#include "KeySource.h"

#include "CliDialogs.h"
#include "Console.h"
#include "Interruption.h"
#include "PosixIo.h"
#include "files/FileIo.h"
#include "key/KeyMaterial.h"
#include "secret/SecretBytes.h"
#include "text/CodePage.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

// No key line is longer; a longer one fails the key rule anyway.
constexpr qint64 kLongestKeyLine = 4096;
constexpr QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");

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
        restoreOnSignal_.emplace(fd_, saved_);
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
    // Declared after saved_: a signal that ends the tool puts the terminal back first.
    std::optional<TerminalRestoredOnSignal> restoreOnSignal_;
    bool active_ = false;
    int error_ = 0;
};

// Drops the last UTF-8 character of line.
void EraseLastCharacter(SecretBytes& line) {
    std::size_t size = line.size();
    while (size > 0 && (line.data()[size - 1] & 0xC0) == 0x80) --size;
    if (size > 0) --size;
    line.resize(size);
}

// The key text in the code page, read in place from the secret bytes without another copy.
QString KeyTextOf(const SecretBytes& bytes, std::size_t length) {
    return FromCodePage(QByteArray::fromRawData(bytes.constChars(), qsizetype(length)));
}

// Reads one line from the terminal byte by byte: Enter ends it, Ctrl-C (or Ctrl-D on an empty
// line) cancels, Backspace and Ctrl-U edit it.
Entered ReadHiddenLine(int fd, SecretBytes& line, int& error) {
    constexpr char kInterrupt = 0x03, kEndOfFile = 0x04, kBackspace = 0x08, kKill = 0x15,
                   kDelete = 0x7F;
    for (;;) {
        char c = 0;
        const ssize_t n = outside::ReadSome(fd, &c, 1);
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
            line.append(&c, 1);
    }
}

KeyText FromFile(const QString& path, const ProgramText& text, const CliDialogs& out) {
    KeyText result;
    result.source = text.GetProgramText(Entry::kCliKeyFromFile) + QLatin1Char(' ') + path;
    SecretBytes bytes;
    bytes.resize(kLongestKeyLine);
    const outside::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    const ssize_t got = fd ? outside::ReadFull(fd.get(), bytes.data(), bytes.size()) : -1;
    if (got < 0) {
        out.say(text.GetProgramText(Entry::kCliKeyFileUnreadable) + QLatin1Char(' ') + path +
                QStringLiteral(":\n") + SystemErrorText(errno));
        result.status = ExitStatus::Key;
        return result;
    }
    bytes.resize(std::size_t(got));
    std::optional<QString> key = KeyFileText(bytes.constChars(), bytes.size());
    if (!key) {
        out.say(text.GetProgramText(Entry::kCliKeyFileNotUtf8) + QLatin1Char(' ') + path);
        result.status = ExitStatus::Key;
        return result;
    }
    result.key = std::move(*key);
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
    SecretBytes line;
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
        result.key = KeyTextOf(line, line.size());
    }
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

std::optional<QString> KeyFileText(const char* data, std::size_t size) {
    QByteArrayView bytes(data, qsizetype(size));
    if (bytes.startsWith(kUtf8ByteOrderMark)) bytes = bytes.sliced(kUtf8ByteOrderMark.size());
    // The first line, without its line break (LF or CR LF).
    qsizetype end = bytes.indexOf('\n');
    if (end < 0) end = bytes.size();
    if (end > 0 && bytes[end - 1] == '\r') --end;
    bytes.truncate(end);
    // A NUL is no key character, and UTF-16 text holds one in every ASCII character.
    if (bytes.contains('\0')) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString key = utf8.decode(bytes);
    if (utf8.hasError()) {
        key.fill(QLatin1Char(' '));
        return std::nullopt;
    }
    return key;
}

ExitStatus ObtainKey(const QString& keyFile, const ProgramText& text, const CliDialogs& out,
                     QString& key) {
    KeyText found = FromSources(keyFile, text, out);
    if (found.status != ExitStatus::Success) return found.status;
    found.key = ComposedKeyText(found.key);
    // Named first: a dropped character would make the count below misleading.
    if (const QString unusable = KeyCharactersWithoutByte(found.key); !unusable.isEmpty()) {
        out.say(text.GetProgramText(Entry::kKeyCharsWithoutByte) + QLatin1Char(' ') + unusable +
                QLatin1Char('\n') + text.GetProgramText(Entry::kCliKeyFrom) + QLatin1Char(' ') +
                found.source + QLatin1Char('.'));
        found.key.fill(QLatin1Char(' '));
        return ExitStatus::Key;
    }
    const qsizetype significant = NormaliseKey(found.key).size();
    if (significant < kShortestKey || significant > kLongestKey) {
        const Entry unit = significant == 1 ? Entry::kSignificantChar : Entry::kSignificantChars;
        out.say(text.GetProgramText(Entry::kCliKeyRule) + QLatin1Char('\n') +
                text.GetProgramText(Entry::kCliKeyHas) + QLatin1Char(' ') +
                QString::number(significant) + QLatin1Char(' ') + text.GetProgramText(unit) +
                QStringLiteral(".\n") + text.GetProgramText(Entry::kCliKeyFrom) + QLatin1Char(' ') +
                found.source + QLatin1Char('.'));
        found.key.fill(QLatin1Char(' '));
        return ExitStatus::Key;
    }
    // Kept as the key dialog keeps a confirmed key, so that both give the same files.
    key = StoredKeyText(found.key);
    found.key.fill(QLatin1Char(' '));
    return ExitStatus::Success;
}
