// sealpost-cli: encrypts and decrypts messages from a terminal or a script, on the same
// modules, libraries and program text as the window.
#include "Arguments.h"
#include "CRC.h"
#include "CliDialogs.h"
#include "CliSession.h"
#include "Console.h"
#include "ExitStatus.h"
#include "KeySource.h"
#include "Language.h"
#include "outside/Utilpack.h"

#include <QCoreApplication>

namespace {

ExitStatus ShowHelp(const ParsedArguments& parsed, const ProgramText& text) {
    // Asked for: standard output. Shown because no command was given: a usage error.
    if (parsed.helpForMissingCommand) {
        WriteText(stderr, HelpText(text));
        return ExitStatus::Usage;
    }
    return WriteText(stdout, HelpText(text)) ? ExitStatus::Success : ExitStatus::Output;
}

ExitStatus Run(const ParsedArguments& parsed, const QString& programFolder, Utilpack& utilpack,
               const ProgramText& text, CliDialogs& dialogs) {
    const CliArguments& arguments = parsed.arguments;
    if (arguments.command == Command::Help) return ShowHelp(parsed, text);

    QString key;
    if (const ExitStatus found = ObtainKey(arguments.keyFile, text, dialogs, key);
        found != ExitStatus::Success)
        return found;
    if (arguments.command == Command::Checksum)
        return WriteText(stdout, QString::number(KeyChecksum(key)) + QLatin1Char('\n'))
                   ? ExitStatus::Success
                   : ExitStatus::Output;

    CliSession session(programFolder, utilpack, text, dialogs);
    return arguments.command == Command::Encrypt ? session.Encrypt(arguments, key)
                                                 : session.Decrypt(arguments, key);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    Utilpack utilpack(programFolder);
    ProgramText text(utilpack);
    CliDialogs dialogs(text);

    // 1. The program text: every message below comes from it.
    if (!text.LoadProgramText(programFolder, QStringLiteral("slp.dat"), dialogs))
        return int(ExitStatus::Engine);
    text.SetLanguageIndex(ProgramText::kEnglish);

    // 2. The command line.
    const ParsedArguments parsed = ParseArguments(QCoreApplication::arguments().mid(1), text);
    if (!parsed.ok) {
        dialogs.say(parsed.error);
        return int(ExitStatus::Usage);
    }

    // 3. The command, and its outcome as the exit status.
    return int(Run(parsed, programFolder, utilpack, text, dialogs));
}
