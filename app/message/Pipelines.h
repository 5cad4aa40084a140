// The two message pipelines: EncryptMessage turns a text and an optional file into one output
// file under the key; DecryptMessage turns such a file back into the text and the appended
// file. Each works on a request, reports failures to the user itself through UserDialogs and
// returns what came of it; the window and the command-line tool decide what to show then.
#pragma once

#include <QByteArray>
#include <QString>

class DigestLib;
class MessageTempFolder;
class ProgramText;
class RandomSequence;
class RandomnessReport;
class Squeeze;
class Tumbler;
class UserDialogs;
class Utilpack;

// Everything the pipelines use besides the request.
struct PipelineServices {
    Utilpack& utilpack;
    Squeeze& squeeze;
    DigestLib& digest;
    Tumbler& tumbler;
    const ProgramText& text;
    UserDialogs& dialogs;
    MessageTempFolder& tempFolder;
    RandomSequence& random;
    RandomnessReport& report;
    // Wait after finding a free temporary name (the window keeps 100 ms; scripts pass 0).
    int tempNameWaitMs = 100;
};

enum class Outcome {
    Done,
    Declined,       // the user chose not to go on
    Usage,          // something the user must supply is missing (text, output, input file)
    Key,            // no key, or not the key the message was encrypted with
    Input,          // the file to append or the received file cannot be used
    Engine,         // the engine or a library could not do its part
    DigestMismatch, // the message's check value does not match and the user stopped
    Output,         // a file could not be written
    Cancelled,      // the user asked to stop; nothing was written, an earlier output stays
};

// What a pipeline shows or asks on its way, beyond messages: the window shows its progress and
// lets the user pick files; a caller that names everything up front keeps the defaults.
class PipelineProgress {
  public:
    virtual ~PipelineProgress() = default;
    // The status line while the operation runs ("" once the result is in).
    virtual void ShowStatus(const QString& /*statusLine*/) {}
    // Said once, on the first run whose temporary folder lies on a disk, not in memory: that
    // message plaintext passes through it.
    virtual void ShowPlaintextOnDisk(const QString& /*notice*/) {}
    // No file is appended: offers to choose one. Returns the chosen path, or "" for none.
    virtual QString OfferFileToAppend() { return QString(); }
    // The decrypted text, shown before the appended file is saved.
    virtual void ShowReceivedText(const QString& /*text*/) {}
    // The input file is named and the work begins.
    virtual void ReceivingStarts() {}
    // The message carries a file: the place that names its folder is shown.
    virtual void ShowAppendedFileRow() {}
    // Lets the user choose the folder for the appended file; "" when they cancel.
    virtual QString ChooseFolderForAppendedFile() { return QString(); }
    // Asked between the steps, up to the moment the output takes its place: true stops the
    // run there, with its temporary files wiped and any earlier output kept.
    virtual bool CancelRequested() const { return false; }
};

struct EncryptionRequest {
    QString text;         // the message as typed; blanks at both ends are dropped
    QString fileToAppend; // "" for none
    QString outputPath;
    QString key; // the key text as the key dialog keeps it
};

struct EncryptionResult {
    Outcome outcome = Outcome::Done;
    QString text; // the text as it was encrypted (trimmed), also after a failure
    bool fileAppended = false;
    qint64 outputBytes = 0; // size of the output file written
};

struct DecryptionRequest {
    QString inputPath;
    QString folder; // where an appended file goes; "" to ask on the way
    QString key;
};

enum class AppendedFileState {
    None,        // the message carries no file
    Saved,       // written to DecryptionResult::savedPath
    Skipped,     // the user chose not to save it
    WriteFailed, // it could not be written; the message was shown
};

struct DecryptionResult {
    Outcome outcome = Outcome::Done;
    QString text; // the decrypted text; "" unless the message was opened
    AppendedFileState appendedFile = AppendedFileState::None;
    QString savedPath;
};

class MessagePipelines {
  public:
    explicit MessagePipelines(PipelineServices& services) : services_(services) {}

    EncryptionResult EncryptMessage(const EncryptionRequest& request, PipelineProgress& progress);
    DecryptionResult DecryptMessage(const DecryptionRequest& request, PipelineProgress& progress);

  private:
    class Run;
    PipelineServices& services_;
    bool diskNoticeShown_ = false;
};

// The first lines of the completion messages: what was done, without the window's hints.
QString EncryptionReport(const ProgramText& text, const EncryptionResult& result);
QString DecryptionReport(const ProgramText& text, const DecryptionResult& result);
