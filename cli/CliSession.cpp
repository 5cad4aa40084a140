#include "CliSession.h"

#include "Arguments.h"
#include "CliDialogs.h"
#include "Console.h"
#include "FileProc.h"
#include "Language.h"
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
      pipeline_(services_, model_) {
    // The captions the pipelines read: message titles, the completion message, the key state.
    model_.cmdEncryptMessage.text = text.GetProgramText(Entry::kEncryptButton);
    model_.cmdDecryptMessage.text = text.GetProgramText(Entry::kDecryptButton);
    model_.optEncrypt.text = text.GetProgramText(Entry::kEncryptOption);
    model_.cmdHideShowQuickKey.text = text.GetProgramText(Entry::kHideKey); // the key is shown
}

ExitStatus CliSession::Encrypt(const CliArguments& arguments, const QString& key) {
    QString message;
    if (const ExitStatus read =
            ReadMessageText(arguments, text_, dialogs_, pipeline_.logic(), message);
        read != ExitStatus::Success)
        return read;
    const QString append = FullPath(arguments.append);
    if (!append.isEmpty() && !pipeline_.logic().CheckFileToAppend(append)) return ExitStatus::Input;

    model_.blnEncrypt = true;
    model_.txbText.text = message;
    model_.txbFile[0].text = append;
    model_.txbFile[1].text = FullPath(arguments.output);
    model_.strQuickKey = key;
    const DeferredTermination deferred;
    return ExitStatusOf(pipeline_.cmdEncryptMessage_Click());
}

ExitStatus CliSession::Decrypt(const CliArguments& arguments, const QString& key) {
    dialogs_.setPolicy({arguments.force, arguments.folder.isEmpty() ? QDir::currentPath()
                                                                    : FullPath(arguments.folder)});
    model_.blnEncrypt = false;
    model_.txbFile[0].text = FullPath(arguments.input);
    model_.strQuickKey = key;
    Outcome outcome;
    {
        const DeferredTermination deferred;
        outcome = pipeline_.cmdDecryptMessage_Click();
    }
    // An appended file that could not be written does not take the message with it: the text
    // is printed all the same, and the exit status tells of the failure.
    if (outcome == Outcome::Output && !model_.txbText.text.isEmpty()) {
        PrintResult(model_.txbText.text, text_, dialogs_);
        return ExitStatus::Output;
    }
    if (outcome != Outcome::Done) return ExitStatusOf(outcome);
    return PrintResult(model_.txbText.text, text_, dialogs_);
}

ExitStatus PrintResult(const QString& result, const ProgramText& text, const CliDialogs& out) {
    const QString shown = result.endsWith(QLatin1Char('\n')) ? result : result + QLatin1Char('\n');
    if (WriteText(stdout, shown)) return ExitStatus::Success;
    out.say(text.GetProgramText(Entry::kCliStdoutFailed) + QLatin1Char('\n') +
            SystemErrorText(errno));
    return ExitStatus::Output;
}
