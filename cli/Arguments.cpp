#include "Arguments.h"

#include "text/CodePage.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QSet>
#include <QStringDecoder>
#include <array>
#include <optional>

namespace {

// Which commands an option belongs to.
enum CommandSet : unsigned {
    kEncrypt = 1u << 0,
    kDecrypt = 1u << 1,
    kChecksum = 1u << 2,
    kGenKey = 1u << 3,
    kKeyed = kEncrypt | kDecrypt | kChecksum,
};

// What an option's value is.
enum class ValueKind {
    None, // the option takes no value
    Path, // a file or folder: never empty, and UTF-8 so that it names exactly that file
    Text, // the message: read as standard input is read; empty is allowed ("" is no text)
};

struct OptionSpec {
    const char* longName;
    const char* shortName; // "" for none
    unsigned commands;
    ValueKind kind;
    QString CliArguments::*value; // nullptr for an option without a value
    bool CliArguments::*given;    // set when the option appears; may be nullptr
};

constexpr std::array<OptionSpec, 8> kOptions{{
    {"--output", "-o", kEncrypt, ValueKind::Path, &CliArguments::output, nullptr},
    {"--text", "", kEncrypt, ValueKind::Text, &CliArguments::text, &CliArguments::hasText},
    {"--text-file", "", kEncrypt, ValueKind::Path, &CliArguments::textFile, nullptr},
    {"--append", "", kEncrypt, ValueKind::Path, &CliArguments::append, nullptr},
    {"--mail", "", kEncrypt, ValueKind::None, nullptr, &CliArguments::mail},
    {"--folder", "", kDecrypt, ValueKind::Path, &CliArguments::folder, nullptr},
    {"--force", "", kDecrypt, ValueKind::None, nullptr, &CliArguments::force},
    {"--key-file", "", kKeyed | kGenKey, ValueKind::Path, &CliArguments::keyFile, nullptr},
}};

// The word as UTF-8, every byte of it (a leading byte-order mark is part of a name); nullopt
// when its bytes are not valid UTF-8.
std::optional<QString> Utf8Word(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString word = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return word;
}

unsigned CommandBit(Command command) {
    switch (command) {
    case Command::Encrypt:
        return kEncrypt;
    case Command::Decrypt:
        return kDecrypt;
    case Command::Checksum:
        return kChecksum;
    case Command::GenKey:
        return kGenKey;
    case Command::Help:
        break;
    }
    return 0;
}

const OptionSpec* FindOption(const QString& name) {
    for (const OptionSpec& option : kOptions)
        if (name == QLatin1String(option.longName) ||
            (*option.shortName != '\0' && name == QLatin1String(option.shortName)))
            return &option;
    return nullptr;
}

bool IsHelpOption(const QString& word) {
    return word == QLatin1String("--help") || word == QLatin1String("-h");
}

// A key written on the command line, in any spelling the parser would otherwise accept.
bool IsKeyOption(const QString& word) {
    return word == QLatin1String("--key") || word.startsWith(QLatin1String("--key="));
}

class Parser {
  public:
    Parser(const QList<QByteArray>& bytes, const ProgramText& text) : bytes_(bytes), text_(text) {
        // For names and messages; a value is decoded from its bytes by its kind.
        for (const QByteArray& word : bytes_) words_.append(QString::fromUtf8(word));
    }

    ParsedArguments Run() {
        // Refusals and help come first, wherever they stand before "--".
        for (const QString& word : words_) {
            if (word == QLatin1String("--")) break;
            if (IsKeyOption(word)) return Fail(Entry::kCliKeyRefused, QString());
        }
        if (words_.isEmpty()) {
            result_.ok = true;
            result_.helpForMissingCommand = true;
            return result_;
        }
        for (const QString& word : words_) {
            if (word == QLatin1String("--")) break;
            if (IsHelpOption(word)) return Help();
        }
        // The command, then its options and arguments.
        if (!ReadCommand(words_.front())) return result_;
        if (result_.arguments.command == Command::Help) return Help();
        for (qsizetype i = 1; i < words_.size(); ++i)
            if (!ReadWord(i)) return result_;
        // What each command cannot do without.
        return Complete();
    }

  private:
    ParsedArguments Help() {
        result_.ok = true;
        result_.arguments.command = Command::Help;
        return result_;
    }

    ParsedArguments Fail(Entry entry, const QString& word) {
        result_.ok = false;
        result_.error = text_.GetProgramText(entry);
        if (!word.isEmpty()) result_.error += QLatin1Char(' ') + word;
        result_.error += QLatin1Char('\n') + text_.GetProgramText(Entry::kCliHelpHint);
        return result_;
    }

    bool Refuse(Entry entry, const QString& word) {
        Fail(entry, word);
        return false;
    }

    bool ReadCommand(const QString& word) {
        CliArguments& a = result_.arguments;
        if (word == QLatin1String("help"))
            a.command = Command::Help;
        else if (word == QLatin1String("encrypt"))
            a.command = Command::Encrypt;
        else if (word == QLatin1String("decrypt"))
            a.command = Command::Decrypt;
        else if (word == QLatin1String("checksum"))
            a.command = Command::Checksum;
        else if (word == QLatin1String("genkey"))
            a.command = Command::GenKey;
        else
            return Refuse(Entry::kCliUnknownCommand, word);
        return true;
    }

    // Reads words_[i], and the option's value after it when it takes one.
    bool ReadWord(qsizetype& i) {
        const QString& word = words_[i];
        if (optionsEnded_ || !word.startsWith(QLatin1Char('-')) || word == QLatin1String("-"))
            return ReadPositional(i);
        if (word == QLatin1String("--")) {
            optionsEnded_ = true;
            return true;
        }
        // "--name=value" for long names; short names take their value from the next word.
        const qsizetype equals = word.startsWith(QLatin1String("--")) ? word.indexOf('=') : -1;
        const QString name = equals < 0 ? word : word.left(equals);
        const OptionSpec* option = FindOption(name);
        if (option == nullptr) return Refuse(Entry::kCliUnknownOption, word);
        if ((option->commands & CommandBit(result_.arguments.command)) == 0)
            return Refuse(Entry::kCliNotForCommand, name);
        if (seen_.contains(QLatin1String(option->longName)))
            return Refuse(Entry::kCliGivenTwice, name);
        seen_.insert(QLatin1String(option->longName));

        CliArguments& a = result_.arguments;
        if (option->given != nullptr) a.*(option->given) = true;
        if (option->value == nullptr) {
            if (equals >= 0) return Refuse(Entry::kCliTakesNoValue, name);
            return true;
        }
        QByteArray value;
        if (equals >= 0) {
            // "--" and the name are ASCII: the value's bytes start after as many bytes.
            value = bytes_[i].mid(bytes_[i].indexOf('=') + 1);
        } else if (i + 1 < words_.size()) {
            value = bytes_[++i];
        } else {
            return Refuse(Entry::kCliNeedsValue, name);
        }
        if (option->kind == ValueKind::Text) {
            a.*(option->value) = FromCodePage(value);
            return true;
        }
        // An empty path ("$UNSET") would silently mean "none": refuse it like a missing one.
        if (value.isEmpty()) return Refuse(Entry::kCliNeedsValue, name);
        return ReadPath(value, a.*(option->value));
    }

    // Paths are bytes to the system, but the pipelines name files in Unicode: a path that is not
    // UTF-8 would name another file, so it is refused rather than changed.
    bool ReadPath(const QByteArray& bytes, QString& path) {
        std::optional<QString> word = Utf8Word(bytes);
        if (!word) return Refuse(Entry::kCliPathNotUtf8, QString::fromUtf8(bytes));
        path = std::move(*word);
        return true;
    }

    bool ReadPositional(qsizetype i) {
        CliArguments& a = result_.arguments;
        if (a.command == Command::Decrypt && !hasInput_) {
            hasInput_ = true;
            // An empty name ("$UNSET") names no file: refused as if it were missing.
            if (bytes_[i].isEmpty()) return Refuse(Entry::kCliNoInput, QString());
            return ReadPath(bytes_[i], a.input);
        }
        return Refuse(Entry::kCliUnexpectedArgument, words_[i]);
    }

    ParsedArguments Complete() {
        const CliArguments& a = result_.arguments;
        if (a.command == Command::Encrypt && a.output.isEmpty())
            return Fail(Entry::kCliNoOutput, QString());
        if (a.command == Command::Encrypt && a.hasText && !a.textFile.isEmpty())
            return Fail(Entry::kCliTextTwice, QString());
        if (a.command == Command::Decrypt && !hasInput_) return Fail(Entry::kCliNoInput, QString());
        result_.ok = true;
        return result_;
    }

    const QList<QByteArray>& bytes_;
    QStringList words_;
    const ProgramText& text_;
    ParsedArguments result_;
    QSet<QString> seen_;
    bool optionsEnded_ = false;
    bool hasInput_ = false;
};

} // namespace

ParsedArguments ParseArguments(const QList<QByteArray>& arguments, const ProgramText& text) {
    return Parser(arguments, text).Run();
}

QString HelpText(const ProgramText& text) {
    QStringList parts;
    for (Entry entry : {Entry::kCliUsage, Entry::kCliHelpEncrypt, Entry::kCliHelpDecrypt,
                        Entry::kCliHelpChecksum, Entry::kCliHelpGenkey, Entry::kCliHelpKey,
                        Entry::kCliHelpExitStatus, Entry::kCliHelpStreams})
        parts.append(text.GetProgramText(entry));
    // The exit statuses and the encrypt options run on into second entries: one would be
    // longer than a text may be.
    parts[parts.indexOf(text.GetProgramText(Entry::kCliHelpExitStatus))] +=
        QLatin1Char('\n') + text.GetProgramText(Entry::kCliHelpSignalStatus);
    parts[parts.indexOf(text.GetProgramText(Entry::kCliHelpEncrypt))] +=
        QLatin1Char('\n') + text.GetProgramText(Entry::kCliHelpMail);
    return parts.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}
