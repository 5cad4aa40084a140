// The two message pipelines: EncryptMessage turns the textbox's text and an optional file
// into one output file under the key; DecryptMessage turns such a file back into the text and
// the appended file. Each reports to the user itself, through UserDialogs, and returns the
// kind of outcome for callers that need it (the command-line tool's exit status).
#pragma once

#include "MainWindowLogic.h"
#include "TextEntries.h"

#include <QByteArray>
#include <QString>

class DigestLib;
class MainWindowModel;
class MessageTempFolder;
class ProgramText;
class RandomSequence;
class RandomnessReport;
class Squeeze;
class Tumbler;
class UserDialogs;
class Utilpack;

// Everything the pipelines use besides the window's state.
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
};

class EncDecMsg2 {
  public:
    EncDecMsg2(PipelineServices& services, MainWindowModel& model);

    // The buttons' handlers: checks, the window's state around the run, then the pipeline.
    Outcome cmdEncryptMessage_Click();
    Outcome cmdDecryptMessage_Click();

    Outcome EncryptMessage();
    Outcome DecryptMessage();

    // The ZIP-like prefix for an engine ciphertext of length bytes, from the random sequence.
    QByteArray MakeZipDisguise(quint32 length);

    MainWindowLogic& logic() { return logic_; }

  private:
    Outcome Encrypt(const QString& title);
    Outcome Decrypt(const QString& title);
    // Entry 148 and the line for an engine result code (-8: wrong key, and so on).
    Outcome NotDecrypted(const QString& title, int result);
    Outcome SaveAppendedFile(const QString& title, const QByteArray& name,
                             const QByteArray& content, bool& skipped);
    void Say(const QString& text, const QString& title, bool exclamation = true) const;
    QString Text(Entry entry) const;

    PipelineServices& s_;
    MainWindowModel& model_;
    MainWindowLogic logic_;
};

// A name that is safe to create inside a folder: the name's last path part with control
// characters replaced; "appended-file" when nothing usable remains.
QString SafeAppendedFileName(const QString& name);
