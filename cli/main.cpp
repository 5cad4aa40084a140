// sealpost-cli: encrypts and decrypts messages from a terminal or a script, on the same
// modules, libraries and program text as the window.
#include "Arguments.h"
#include "CliDialogs.h"
#include "CliSession.h"
#include "Console.h"
#include "ExitStatus.h"
#include "GenKey.h"
#include "Interruption.h"
#include "KeySource.h"
#include "bindings/Utilpack.h"
#include "key/KeyChecksum.h"
#include "secret/ProcessGuard.h"
#include "text/LanguageChoice.h"
#include "text/ProgramText.h"

#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

ExitStatus ShowHelp(const ParsedArguments& parsed, const ProgramText& text,
                    const CliDialogs& dialogs) {
    // Asked for: standard output. Shown because no command was given: a usage error.
    if (parsed.helpForMissingCommand) {
        WriteText(stderr, HelpText(text));
        return ExitStatus::Usage;
    }
    return PrintResult(HelpText(text), Entry::kCliHelpNotPrinted, text, dialogs);
}

ExitStatus Run(const ParsedArguments& parsed, const QString& programFolder, Utilpack& utilpack,
               const ProgramText& text, CliDialogs& dialogs) {
    const CliArguments& arguments = parsed.arguments;
    if (arguments.command == Command::Help) return ShowHelp(parsed, text, dialogs);
    if (arguments.command == Command::GenKey)
        return GenerateKeyCommand(arguments.keyFile, text, dialogs);

    QString key;
    if (const ExitStatus found = ObtainKey(arguments.keyFile, text, dialogs, key);
        found != ExitStatus::Success)
        return found;
    if (arguments.command == Command::Checksum)
        return PrintResult(QString::number(KeyChecksum(key)), Entry::kCliChecksumNotPrinted, text,
                           dialogs);

    CliSession session(programFolder, utilpack, text, dialogs);
    return arguments.command == Command::Encrypt ? session.Encrypt(arguments, key)
                                                 : session.Decrypt(arguments, key);
}

// A standard stream the caller closed would be taken by the next file opened (Qt opens one
// at start), and the decrypted text would go into it. /dev/null opened for reading fills the
// gap: reads find no text and writes fail, so the user hears of it.
// open() takes the lowest free descriptor, which is the closed stream itself, since the ones
// below it are open by then.
void FillClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) (void)::open("/dev/null", O_RDONLY);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Before anything holds a key: no core file, no other process reading this one's memory.
    (void)HardenProcess();
    InstallInterruptionHandlers();
    FillClosedStandardStreams();
    // The words as the system passed them: a path's bytes are its name.
    QList<QByteArray> words;
    for (int i = 1; i < argc; ++i) words.append(QByteArray(argv[i]));
    QCoreApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    Utilpack utilpack(programFolder);
    ProgramText text(utilpack);
    CliDialogs dialogs(text);

    // The program text: every message below comes from it.
    if (!text.LoadProgramText(programFolder, QStringLiteral("slp.dat"), dialogs))
        return int(ExitStatus::Engine);
    // The locale's language, as every command-line tool has it; the options stay English.
    text.SetLanguageIndex(LanguageFromEnvironment(QProcessEnvironment::systemEnvironment()));

    // The command line.
    const ParsedArguments parsed = ParseArguments(words, text);
    if (!parsed.ok) {
        dialogs.say(parsed.error);
        return int(ExitStatus::Usage);
    }

    // The command, and its outcome as the exit status.
    return int(Run(parsed, programFolder, utilpack, text, dialogs));
}
