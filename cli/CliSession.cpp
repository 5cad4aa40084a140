#include "CliSession.h"

#include "Arguments.h"
#include "CliDialogs.h"
#include "Console.h"
#include "Interruption.h"
#include "TextSource.h"
#include "files/FileIo.h"
#include "files/MailProgram.h"
#include "message/Checks.h"
#include "message/Pipelines.h"
#include "secret/ProcessGuard.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace {

// A signal noted during the run stops it at its next step, before the output is committed.
class InterruptibleProgress : public PipelineProgress {
  public:
    bool CancelRequested() const override { return InterruptingSignal() != 0; }
};

// A run stopped by a signal ends with 128 + the signal; once the output is in place the signal
// no longer counts, and the run's own outcome stands.
ExitStatus RunExitStatus(Outcome outcome) {
    if (outcome == Outcome::Cancelled && InterruptingSignal() != 0)
        return ExitStatus(InterruptedExitStatus(InterruptingSignal()));
    return ExitStatusOf(outcome);
}

// The pipelines take a file's name from its path after the last "/": hand them full paths.
QString FullPath(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace

CliSession::CliSession(const QString& programFolder, Utilpack& utilpack, const ProgramText& text,
                       CliDialogs& dialogs)
    : text_(text), dialogs_(dialogs), squeeze_(programFolder), digest_(programFolder),
      tumbler_(programFolder),
      report_(utilpack, text, RandomnessReport::Plots::NotKept), services_{utilpack,    squeeze_,
                                                                           digest_,     tumbler_,
                                                                           text,        dialogs,
                                                                           tempFolder_, random_,
                                                                           report_,     0},
      pipeline_(services_) {
    RemoveStaleTempFolders(utilpack, tempFolder_.baseFolder());
    // The generator's state makes the message's filler: kept out of swap like the key. The
    // session lives as long as the tool, so its pages stay locked.
    (void)LockSecretMemory(&random_, sizeof random_);
}

bool CliSession::TempFolderUsable() const {
    if (tempFolder_.tmpdirRefused()) {
        dialogs_.say(text_.GetProgramText(Entry::kTmpdirNotUtf8));
        return false;
    }
    if (tempFolder_.onDisk())
        dialogs_.say(text_.GetProgramText(Entry::kPlaintextOnDisk) + QLatin1Char(' ') +
                     tempFolder_.baseFolder());
    return true;
}

ExitStatus CliSession::Encrypt(const CliArguments& arguments, const QString& key) {
    const QString output = FullPath(arguments.output);
    switch (const OutputPlace place = CheckOutputPlace(output); place) {
    case OutputPlace::Usable:
        break;
    case OutputPlace::NotAFile:
        dialogs_.say(text_.GetProgramText(Entry::kCliOutputNotAFile) + QLatin1Char(' ') + output);
        return ExitStatus::Output;
    case OutputPlace::ForeignLink:
        dialogs_.say(text_.GetProgramText(Entry::kCannotWriteFile) + QLatin1Char(' ') + output +
                     QStringLiteral(":\n") + OutputPlaceFailure(place).text());
        return ExitStatus::Output;
    }
    // The output would take the place of the text it carries.
    if (!arguments.textFile.isEmpty() && SameFile(arguments.textFile, output)) {
        dialogs_.say(text_.GetProgramText(Entry::kOutputIsAnInput) + QLatin1Char(' ') + output);
        return ExitStatus::Usage;
    }
    if (!TempFolderUsable()) return ExitStatus::Usage;
    QString message;
    if (const ExitStatus read = ReadMessageText(arguments, text_, dialogs_, message);
        read != ExitStatus::Success)
        return read;
    const QString append = FullPath(arguments.append);
    if (!append.isEmpty() && !CheckFileToAppend(dialogs_, text_, append)) return ExitStatus::Input;

    // Deferred to the end: once the output is in place a signal no longer counts.
    const DeferredInterruption deferred;
    InterruptibleProgress progress;
    const EncryptionResult result =
        pipeline_.EncryptMessage({message, append, output, key}, progress);
    if (result.outcome == Outcome::Done) dialogs_.say(EncryptionReport(text_, result));
    // Nothing may be left for a signal after the deferral to strand.
    tempFolder_.RemoveMsgTempFolder();
    if (result.outcome == Outcome::Done && arguments.mail) AttachToEmail(output);
    return RunExitStatus(result.outcome);
}

void CliSession::AttachToEmail(const QString& output) const {
    // The output is in place whatever becomes of the e-mail: the encryption's status stands, and
    // the user hears where to find the file.
    if (const IoResult started = AttachToNewEmail(output); !started)
        dialogs_.say(text_.GetProgramText(Entry::kMailProgramFailed) + QLatin1Char('\n') +
                     started.text() + QLatin1Char('\n') +
                     text_.GetProgramText(Entry::kOutputFileFolder) + QLatin1Char(' ') +
                     FolderOfFile(output));
}

ExitStatus CliSession::Decrypt(const CliArguments& arguments, const QString& key) {
    dialogs_.setPolicy({arguments.force});
    if (!TempFolderUsable()) return ExitStatus::Usage;
    const QString folder =
        arguments.folder.isEmpty() ? QDir::currentPath() : FullPath(arguments.folder);
    // Deferred to the end: once the appended file is in place the text is printed whole.
    const DeferredInterruption deferred;
    InterruptibleProgress progress;
    const DecryptionResult result =
        pipeline_.DecryptMessage({FullPath(arguments.input), folder, key}, progress);
    // Nothing may be left for a signal after the deferral to strand.
    tempFolder_.RemoveMsgTempFolder();
    // An appended file that could not be written does not take the message with it: the text
    // is printed all the same, and the exit status tells of the failure.
    if (result.outcome == Outcome::Output && !result.text.isEmpty()) {
        PrintResult(result.text, Entry::kCliStdoutFailed, text_, dialogs_);
        return ExitStatus::Output;
    }
    if (result.outcome != Outcome::Done) return RunExitStatus(result.outcome);
    dialogs_.say(DecryptionReport(text_, result));
    return PrintResult(result.text, Entry::kCliStdoutFailed, text_, dialogs_);
}

ExitStatus PrintResult(const QString& result, Entry failedEntry, const ProgramText& text,
                       const CliDialogs& out) {
    QString shown = result.endsWith(QLatin1Char('\n')) ? result : result + QLatin1Char('\n');
    // A received text must not steer the user's terminal; a file or a pipe gets it as it is.
    if (::isatty(STDOUT_FILENO) == 1) shown = VisibleOnTerminal(shown);
    if (WriteText(stdout, shown)) return ExitStatus::Success;
    out.say(text.GetProgramText(failedEntry) + QLatin1Char('\n') + SystemErrorText(errno));
    return ExitStatus::Output;
}
