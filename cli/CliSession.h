// What the pipelines need, without the window: the libraries, the temporary folder, the random
// sequence and the randomness data, set up once for the command given.
#pragma once

#include "ExitStatus.h"
#include "bindings/DigestLib.h"
#include "bindings/Squeeze.h"
#include "bindings/Tumbler.h"
#include "files/TempFolders.h"
#include "message/Pipelines.h"
#include "message/RandomSequence.h"
#include "message/RandomnessReport.h"
#include "text/TextEntries.h"

#include <QString>

struct CliArguments;
class CliDialogs;
class ProgramText;
class Utilpack;

class CliSession {
  public:
    CliSession(const QString& programFolder, Utilpack& utilpack, const ProgramText& text,
               CliDialogs& dialogs);
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Encrypts the message of the arguments into their output file.
    ExitStatus Encrypt(const CliArguments& arguments, const QString& key);
    // Decrypts the input file: the text to standard output, an appended file into the folder.
    ExitStatus Decrypt(const CliArguments& arguments, const QString& key);

  private:
    // False, with the reason said, when the temporary folders' base was refused; says that
    // plaintext passes through a disk when no folder in memory was usable.
    bool TempFolderUsable() const;
    // --mail: a new e-mail with the output attached, or the reason and the output's folder.
    void AttachToEmail(const QString& output) const;

    const ProgramText& text_;
    CliDialogs& dialogs_;
    Squeeze squeeze_;
    DigestLib digest_;
    Tumbler tumbler_;
    MessageTempFolder tempFolder_;
    RandomSequence random_;
    RandomnessReport report_; // filled by the pipelines; nobody looks at it here, so it keeps
                              // no plots (which would be a copy of the plaintext)
    PipelineServices services_;
    MessagePipelines pipeline_;
};

// Prints a result (the decrypted text, the checksum, a key) on standard output, ending with one
// line break; a failed write is reported on standard error with failedEntry (what was being
// written) and the system's reason, and gives ExitStatus::Output.
ExitStatus PrintResult(const QString& result, Entry failedEntry, const ProgramText& text,
                       const CliDialogs& out);
