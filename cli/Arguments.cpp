#include "Arguments.h"

#include "Language.h"
#include "TextEntries.h"

#include <QSet>
#include <array>

namespace {

// Which commands an option belongs to.
enum CommandSet : unsigned {
    kEncrypt = 1u << 0,
    kDecrypt = 1u << 1,
    kChecksum = 1u << 2,
    kGenKey = 1u << 3,
    kKeyed = kEncrypt | kDecrypt | kChecksum,
};

struct OptionSpec {
    const char* longName;
    const char* shortName; // "" for none
    unsigned commands;
    QString CliArguments::*value; // nullptr for an option without a value
    bool CliArguments::*given;    // set when the option appears; may be nullptr
    bool emptyAllowed;            // an empty value means something ("" is no text)
};

constexpr std::array<OptionSpec, 7> kOptions{{
    {"--output", "-o", kEncrypt, &CliArguments::output, nullptr, false},
    {"--text", "", kEncrypt, &CliArguments::text, &CliArguments::hasText, true},
    {"--text-file", "", kEncrypt, &CliArguments::textFile, nullptr, false},
    {"--append", "", kEncrypt, &CliArguments::append, nullptr, false},
    {"--folder", "", kDecrypt, &CliArguments::folder, nullptr, false},
    {"--force", "", kDecrypt, nullptr, &CliArguments::force, false},
    {"--key-file", "", kKeyed | kGenKey, &CliArguments::keyFile, nullptr, false},
}};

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
    Parser(const QStringList& words, const ProgramText& text) : words_(words), text_(text) {}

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
            return ReadPositional(word);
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
        if (equals >= 0) {
            a.*(option->value) = word.mid(equals + 1);
        } else if (i + 1 < words_.size()) {
            a.*(option->value) = words_[++i];
        } else {
            return Refuse(Entry::kCliNeedsValue, name);
        }
        // An empty path ("$UNSET") would silently mean "none": refuse it like a missing one.
        if (!option->emptyAllowed && (a.*(option->value)).isEmpty())
            return Refuse(Entry::kCliNeedsValue, name);
        return true;
    }

    bool ReadPositional(const QString& word) {
        CliArguments& a = result_.arguments;
        if (a.command == Command::Decrypt && !hasInput_) {
            a.input = word;
            hasInput_ = true;
            return true;
        }
        return Refuse(Entry::kCliUnexpectedArgument, word);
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

    const QStringList& words_;
    const ProgramText& text_;
    ParsedArguments result_;
    QSet<QString> seen_;
    bool optionsEnded_ = false;
    bool hasInput_ = false;
};

} // namespace

ParsedArguments ParseArguments(const QStringList& arguments, const ProgramText& text) {
    return Parser(arguments, text).Run();
}

QString HelpText(const ProgramText& text) {
    QStringList parts;
    for (Entry entry : {Entry::kCliUsage, Entry::kCliHelpEncrypt, Entry::kCliHelpDecrypt,
                        Entry::kCliHelpChecksum, Entry::kCliHelpGenkey, Entry::kCliHelpKey,
                        Entry::kCliHelpExitStatus, Entry::kCliHelpStreams})
        parts.append(text.GetProgramText(entry));
    return parts.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}
