#include "CliSession.h"

#include "Arguments.h"
#include "CliDialogs.h"
#include "Console.h"
#include "FileProc.h"
#include "Language.h"
#include "MainWindowLogic.h"
#include "TextEntries.h"
#include "TextSource.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>

namespace {

// Ctrl-C and friends wait until the pipeline has finished, so that an interruption never
// leaves plaintext in the temporary folder or half an output file beside the real one.
class DeferredTermination {
  public:
    DeferredTermination() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~DeferredTermination() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    DeferredTermination(const DeferredTermination&) = delete;
    DeferredTermination& operator=(const DeferredTermination&) = delete;

  private:
    sigset_t saved_{};
};

// The pipelines take a file's name from its path after the last "/": hand them full paths.
QString FullPath(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace

CliSession::CliSession(const QString& programFolder, Utilpack& utilpack, const ProgramText& text,
                       CliDialogs& dialogs)
    : text_(text), dialogs_(dialogs), squeeze_(programFolder), digest_(programFolder),
      tumbler_(programFolder),
      report_(utilpack, text), services_{utilpack, squeeze_,    digest_, tumbler_, text,
                                         dialogs,  tempFolder_, random_, report_,  0},
      pipeline_(services_) {
    RemoveStaleTempFolders(utilpack, tempFolder_.baseFolder());
}

ExitStatus CliSession::Encrypt(const CliArguments& arguments, const QString& key) {
    QString message;
    if (const ExitStatus read = ReadMessageText(arguments, text_, dialogs_, message);
        read != ExitStatus::Success)
        return read;
    const QString append = FullPath(arguments.append);
    if (!append.isEmpty() && !CheckFileToAppend(dialogs_, text_, append)) return ExitStatus::Input;

    PipelineProgress quiet;
    EncryptionResult result;
    {
        const DeferredTermination deferred;
        result =
            pipeline_.EncryptMessage({message, append, FullPath(arguments.output), key}, quiet);
    }
    if (result.outcome == Outcome::Done) dialogs_.say(EncryptionReport(text_, result));
    return ExitStatusOf(result.outcome);
}

ExitStatus CliSession::Decrypt(const CliArguments& arguments, const QString& key) {
    dialogs_.setPolicy({arguments.force});
    const QString folder =
        arguments.folder.isEmpty() ? QDir::currentPath() : FullPath(arguments.folder);
    PipelineProgress quiet;
    DecryptionResult result;
    {
        const DeferredTermination deferred;
        result = pipeline_.DecryptMessage({FullPath(arguments.input), folder, key}, quiet);
    }
    // An appended file that could not be written does not take the message with it: the text
    // is printed all the same, and the exit status tells of the failure.
    if (result.outcome == Outcome::Output && !result.text.isEmpty()) {
        PrintResult(result.text, text_, dialogs_);
        return ExitStatus::Output;
    }
    if (result.outcome != Outcome::Done) return ExitStatusOf(result.outcome);
    dialogs_.say(DecryptionReport(text_, result));
    return PrintResult(result.text, text_, dialogs_);
}

ExitStatus PrintResult(const QString& result, const ProgramText& text, const CliDialogs& out) {
    const QString shown = result.endsWith(QLatin1Char('\n')) ? result : result + QLatin1Char('\n');
    if (WriteText(stdout, shown)) return ExitStatus::Success;
    out.say(text.GetProgramText(Entry::kCliStdoutFailed) + QLatin1Char('\n') +
            SystemErrorText(errno));
    return ExitStatus::Output;
}
