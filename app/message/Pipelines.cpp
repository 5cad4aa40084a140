#include "message/Pipelines.h"

#include "bindings/DigestLib.h"
#include "bindings/Squeeze.h"
#include "bindings/Tumbler.h"
#include "bindings/Utilpack.h"
#include "files/FileIo.h"
#include "files/PathNames.h"
#include "files/TempBase.h"
#include "files/TempFolders.h"
#include "key/KeyMaterial.h"
#include "message/Checks.h"
#include "message/Limits.h"
#include "message/MessageDigest.h"
#include "message/MessageFormat.h"
#include "message/RandomSequence.h"
#include "message/RandomnessReport.h"
#include "secret/Wipe.h"
#include "squeeze.h"
#include "text/CodePage.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"
#include "tumbler.h"

#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <initializer_list>
#include <string.h>
#include <sys/statvfs.h>

namespace {

constexpr int kOverwritePasses = 1000;
constexpr int kFillerShortest = 20000;
constexpr int kFillerLongest = 50000;
constexpr int kEncrypt = 1;
constexpr int kDecrypt = 0;
constexpr int kNotDummy = 0;

// The folder that holds a path: what a message names as "the drive" of a file.
QString FolderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// A temporary file of the operation's folder, created inside the folder the run made and
// holds, kept by its descriptor and removed on every path out of the pipeline, failures
// included. One that held plaintext or compressed data is overwritten first.
class TempFile {
  public:
    enum class Contents { Secret, Ciphertext };

    TempFile(Utilpack& utilpack, Contents contents) : utilpack_(utilpack), contents_(contents) {}
    ~TempFile() { Remove(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates the next free name of the held folder; false when there is none.
    bool Create(const MessageTempFolder& folder, const QString& extension, int waitMs) {
        return folder.held() &&
               bool(CreateTempFile(utilpack_, folder.fd(), folder.path(), QStringLiteral("temp"),
                                   extension, file_, waitMs));
    }
    // Where the file was made, for messages; "" when none was.
    const QString& path() const { return file_.path(); }
    HeldFile& file() { return file_; }
    // The file for the engine and the compression library.
    QString libraryPath() const { return file_.libraryPath(); }

    void Remove() noexcept {
        if (!file_.isOpen()) return;
        // The utility library refuses links, so it is handed the file's name in the held
        // folder, and only while that name is still this very file.
        if (contents_ == Contents::Secret && file_.StillNamed()) {
            try {
                (void)OverwriteFile(utilpack_, file_.path(), kOverwritePasses,
                                    ReadOnlyFiles::MakeWritable, ClusterSlack::Leave);
            } catch (...) {
                // Without the utility library the file can only be deleted.
            }
        }
        (void)file_.Unlink();
    }

  private:
    Utilpack& utilpack_;
    Contents contents_;
    HeldFile file_;
};

// Buffers that a library holds for one operation: taken by Allocate, given back when the
// operation is over or the object goes, whichever comes first.
template <class Library, int (Library::*Allocate_)(), void (Library::*Release_)()>
class OperationBuffers {
  public:
    explicit OperationBuffers(Library& library) : library_(library) {}
    ~OperationBuffers() { Release(); }
    OperationBuffers(const OperationBuffers&) = delete;
    OperationBuffers& operator=(const OperationBuffers&) = delete;

    bool Allocate() { return held_ = (library_.*Allocate_)() != 0; }
    void Release() noexcept {
        if (!held_) return;
        held_ = false;
        try {
            (library_.*Release_)();
        } catch (...) {
        }
    }

  private:
    Library& library_;
    bool held_ = false;
};

using EngineBuffers =
    OperationBuffers<Tumbler, &Tumbler::allocateBuffers, &Tumbler::releaseBuffers>;
using SqueezeBuffers =
    OperationBuffers<Squeeze, &Squeeze::allocateBuffers, &Squeeze::releaseBuffers>;

// The error number of an engine result that says the output could not be written; 0 for any
// other result.
int EngineWriteError(int result) {
    switch (result) {
    case TUMBLER_ERR_DEVICE_FULL:
        return ENOSPC;
    case TUMBLER_ERR_OUTPUT_OPEN:
    case TUMBLER_ERR_WRITE:
        return EIO;
    default:
        return 0;
    }
}

// The reason behind an engine result that says its output could not be written. The engine's
// codes tell a full disk apart only when it encrypts: a folder whose file system has no byte
// left for this user says it for them.
int EngineWriteReason(int result, int folderFd) {
    const int error = EngineWriteError(result);
    if (error == 0 || error == ENOSPC) return error;
    struct statvfs info {};
    if (folderFd >= 0 && ::fstatvfs(folderFd, &info) == 0 && info.f_bavail == 0) return ENOSPC;
    return error;
}

// The system's reason that a library gave for a failed file operation; the general write
// error when it gave none.
QString LibraryFailureText(int error) {
    return SystemErrorText(error != 0 ? error : EIO);
}

// A failed expansion in the terms of the engine's result codes, for the message to the user:
// data that does not expand is what a wrong key or a damaged file leaves.
int ExpansionAsEngineResult(int expanded) {
    if (expanded == SQUEEZE_DATA_ERROR) return TUMBLER_ERR_BAD_LENGTH;
    if (expanded == SQUEEZE_DESTINATION_ERROR) return TUMBLER_ERR_WRITE;
    return -1;
}

} // namespace

QString EncryptionReport(const ProgramText& text, const EncryptionResult& result) {
    const QString size = QLocale::system().toString(double(result.outputBytes) / 1024.0, 'f', 2);
    return text.GetProgramText(result.fileAppended ? Entry::kEncryptedWithFile
                                                   : Entry::kEncrypted) +
           QStringLiteral("\n\n") + text.GetProgramText(Entry::kOutputSize) + QLatin1Char(' ') +
           size + QStringLiteral(" Kb ") + text.GetProgramText(Entry::kOutputSaved) +
           QLatin1Char('\n') + text.GetProgramText(Entry::kSendOutput);
}

QString DecryptionReport(const ProgramText& text, const DecryptionResult& result) {
    switch (result.appendedFile) {
    case AppendedFileState::Saved:
        return text.GetProgramText(Entry::kDecryptedWithFile) + QLatin1Char('\n') +
               result.savedPath;
    case AppendedFileState::Skipped:
        return text.GetProgramText(Entry::kDecrypted) + QLatin1Char(' ') +
               text.GetProgramText(Entry::kFileSkipped);
    case AppendedFileState::None:
    case AppendedFileState::WriteFailed:
        break;
    }
    return text.GetProgramText(Entry::kDecrypted);
}

// One run of a pipeline: the request, the temporary files it makes, and its messages, all
// titled with the caption of the button that started it.
class MessagePipelines::Run {
  public:
    Run(PipelineServices& services, PipelineProgress& progress, Entry titleEntry,
        bool& diskNoticeShown)
        : s_(services), progress_(progress), title_(Text(titleEntry)),
          diskNoticeShown_(diskNoticeShown) {}
    // The plaintext this run held in memory is wiped before the memory is given back.
    ~Run() {
        for (QByteArray* bytes : {&textBytes_, &name_, &payload_, &package_, &packageDigest_,
                                  &message_.text, &message_.name, &message_.content})
            Wipe(*bytes);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    EncryptionResult Encrypt(const EncryptionRequest& request);
    DecryptionResult Decrypt(const DecryptionRequest& request);

    QString Text(Entry entry) const { return s_.text.GetProgramText(entry); }
    void Say(const QString& text, MsgIcon icon = MsgIcon::Exclamation) const {
        s_.dialogs.showMessage({text, title_, icon, MsgButtons::Ok, MsgAnswer::Ok});
    }
    // A file operation that failed: the entry, the folder of the file, the system's reason.
    void SayFileProblem(Entry entry, const QString& path, const QString& reason) const {
        Say(Text(entry) + QLatin1Char(' ') + FolderOf(path) + QStringLiteral(":\n") + reason);
    }
    bool Ask(const QString& text, Question question, MsgIcon icon = MsgIcon::None) const {
        return s_.dialogs.showMessage({text, title_, icon, MsgButtons::YesNo, MsgAnswer::No,
                                       question}) == MsgAnswer::Yes;
    }
    void SayLibraryProblem(const OutsideLibraryError& error) const {
        Say(Text(Entry::kLibraryProblem) + QLatin1Char('\n') + error.message());
    }

  private:
    // Each step of a run returns Done to go on, or the outcome that stops the run, having said
    // why. Cancelled once the user has asked to stop.
    Outcome GoOn() const {
        return progress_.CancelRequested() ? Outcome::Cancelled : Outcome::Done;
    }
    // The outcome of the first step that stops the run; Done when every step went on.
    static Outcome FirstStop(std::initializer_list<std::function<Outcome()>> steps) {
        for (const auto& step : steps)
            if (const Outcome outcome = step(); outcome != Outcome::Done) return outcome;
        return Outcome::Done;
    }
    // The run's result with the outcome it ended with.
    static EncryptionResult Ended(EncryptionResult& result, Outcome outcome) {
        result.outcome = outcome;
        return result;
    }
    static DecryptionResult Ended(DecryptionResult& result, Outcome outcome) {
        result.outcome = outcome;
        return result;
    }

    // Encryption
    Outcome PrepareText(const QString& typed);
    Outcome ReadFileToAppend(const QString& path);
    // The package's header (counts, text, name) in package_.
    Outcome StartPackage();
    Outcome BuildPackage();
    Outcome CompressPackage();
    Outcome Seal(const QString& key, StagedFile& output);
    Outcome DisguiseAndReplaceOutput(StagedFile& output);
    void Finish(const QString& outputPath);

    // Decryption
    Outcome StripDisguise(const QString& inputPath);
    Outcome Open(const QString& key);
    Outcome Expand();
    Outcome Verify();
    // Done also when the user skips the file: the message itself was received.
    Outcome SaveAppendedFile(const QString& folder);
    QString FolderForAppendedFile(const QString& requested);
    // Entry 148 and the line for an engine result code (a wrong key, a damaged file, ...). A
    // result that says the decrypted data could not be written also names the folder of
    // writtenPath and the system's reason, error.
    Outcome NotDecrypted(int result, const QString& writtenPath, int error) const;

    // Creates the next temporary file in the run's held folder; false when none can be made.
    bool NewTemp(TempFile& file, const QString& extension) {
        return file.Create(s_.tempFolder, extension, s_.tempNameWaitMs);
    }
    // A message that no temporary file could be made, with the reason the base folder was
    // refused when it was.
    void SayNoTempFile(Entry entry) const {
        Say(s_.tempFolder.tmpdirRefused()
                ? Text(entry) + QLatin1Char('\n') + Text(Entry::kTmpdirNotUtf8)
                : Text(entry));
    }

    // Makes the run's temporary folder; the first one on a disk is said to lie there.
    void MakeTempFolder() {
        // Without a folder the first temporary file fails and says so.
        if (!s_.tempFolder.MakeMsgTempFolder() || !s_.tempFolder.onDisk() || diskNoticeShown_)
            return;
        diskNoticeShown_ = true;
        progress_.ShowPlaintextOnDisk(Text(Entry::kPlaintextOnDisk) + QLatin1Char(' ') +
                                      s_.tempFolder.baseFolder());
    }

    PipelineServices& s_;
    PipelineProgress& progress_;
    QString title_;
    bool& diskNoticeShown_;

    EncryptionResult encrypted_;
    QString outputPath_;
    QByteArray textBytes_;
    QByteArray name_;
    QByteArray payload_;
    QByteArray package_;
    QByteArray packageDigest_;
    QByteArray outputPrefix_;
    QByteArray outputCiphertext_;

    DecryptionResult decrypted_;
    qint64 receivedBytes_ = 0;
    MessagePackage message_;

    TempFile packageFile_{s_.utilpack, TempFile::Contents::Secret};
    TempFile compressedFile_{s_.utilpack, TempFile::Contents::Secret};
    TempFile cipherFile_{s_.utilpack, TempFile::Contents::Ciphertext};
    EngineBuffers engineBuffers_{s_.tumbler};
};

// ---------------------------------------------------------------------------------------
// Encryption
// ---------------------------------------------------------------------------------------

EncryptionResult MessagePipelines::EncryptMessage(const EncryptionRequest& request,
                                                  PipelineProgress& progress) {
    Run run(services_, progress, Entry::kEncryptButton, diskNoticeShown_);
    try {
        return run.Encrypt(request);
    } catch (const OutsideLibraryError& error) {
        run.SayLibraryProblem(error);
        EncryptionResult result;
        result.text = TrimBlanks(request.text);
        result.outcome = Outcome::Engine;
        return result;
    }
}

EncryptionResult MessagePipelines::Run::Encrypt(const EncryptionRequest& request) {
    outputPath_ = request.outputPath;
    if (const Outcome prepared = PrepareText(request.text); prepared != Outcome::Done)
        return Ended(encrypted_, prepared);
    if (request.outputPath.isEmpty()) {
        Say(Text(Entry::kNoOutputFile), MsgIcon::None);
        return Ended(encrypted_, Outcome::Usage);
    }
    const QString fileToAppend =
        request.fileToAppend.isEmpty() ? progress_.OfferFileToAppend() : request.fileToAppend;
    // The output would take the place of the file it carries.
    if (!fileToAppend.isEmpty() && SameFile(fileToAppend, request.outputPath)) {
        Say(Text(Entry::kOutputIsAnInput) + QLatin1Char(' ') + request.outputPath);
        return Ended(encrypted_, Outcome::Usage);
    }
    progress_.ShowStatus(QStringLiteral("     ") + Text(Entry::kEncrypting) +
                         QStringLiteral(" ...     "));

    // The filler and the prefix come from the system's random source: they may tell nothing of
    // the text or the key.
    if (!s_.random.seedFromSystem()) {
        Say(Text(Entry::kEncryptionFailed));
        return Ended(encrypted_, Outcome::Engine);
    }
    if (const Outcome stop = FirstStop({[&] { return ReadFileToAppend(fileToAppend); },
                                        [&] { return BuildPackage(); }, [&] { return GoOn(); },
                                        [&] { return CompressPackage(); }, [&] { return GoOn(); }});
        stop != Outcome::Done)
        return Ended(encrypted_, stop);

    // The output is written beside its place and renamed over it only when it is complete, so
    // a failure never destroys an earlier file of that name or leaves half a file.
    StagedFile output(request.outputPath, StagedFile::Links::Follow);
    if (const Outcome stop = FirstStop({[&] { return Seal(request.key, output); },
                                        [&] { return DisguiseAndReplaceOutput(output); }});
        stop != Outcome::Done)
        return Ended(encrypted_, stop);
    Finish(request.outputPath);
    return encrypted_;
}

Outcome MessagePipelines::Run::PrepareText(const QString& typed) {
    s_.report.ClearRM();
    encrypted_.text = TrimBlanks(typed);
    if (encrypted_.text.isEmpty()) {
        Say(Text(Entry::kNoTextToEncrypt), MsgIcon::None);
        return Outcome::Usage;
    }
    textBytes_ = ToCodePage(encrypted_.text);
    // Refused before anything is written: the count field holds five digits.
    if (textBytes_.size() > kMaxPackageTextBytes) {
        Say(Text(Entry::kTextTooLong));
        return Outcome::Input;
    }
    return Outcome::Done;
}

Outcome MessagePipelines::Run::ReadFileToAppend(const QString& path) {
    encrypted_.fileAppended = !path.isEmpty();
    if (!encrypted_.fileAppended) {
        payload_ = s_.random.RandomString(kFillerShortest, kFillerLongest, 1, 254);
        return Outcome::Done;
    }
    // A bare relative name has no folder part: take the name from the absolute path, or the
    // file would travel without a name and never reach the receiver.
    name_ = ToCodePage(FileNameOfPath(QFileInfo(path).absoluteFilePath(), NameCase::AsWritten));
    if (name_.size() > MaxFileNameChars) {
        RefuseFileNameTooLong(s_.dialogs, s_.text);
        return Outcome::Input;
    }
    // The file is read straight behind the package's header: the largest file is never held
    // twice. The checks of the choice are made again on what is read, since the file may have
    // changed since: a message the receiver would refuse is never sent.
    if (const Outcome started = StartPackage(); started != Outcome::Done) return started;
    if (!AppendCheckedFile(s_.dialogs, s_.text, path, package_)) {
        return Outcome::Input;
    }
    return Outcome::Done;
}

Outcome MessagePipelines::Run::StartPackage() {
    if (!PackageHeader(textBytes_, name_, package_)) {
        Say(Text(Entry::kTextTooLong));
        return Outcome::Input;
    }
    return Outcome::Done;
}

Outcome MessagePipelines::Run::BuildPackage() {
    MakeTempFolder();
    // The plaintext panel shows what the user sends: never the filler that stands in for a
    // missing file, nor the digest.
    if (encrypted_.fileAppended) {
        s_.report.FillPlaintextPanel(package_);
    } else {
        if (const Outcome started = StartPackage(); started != Outcome::Done) return started;
        // Room for the whole package at once: growing it would leave copies of the plaintext in
        // freed memory.
        QByteArray whole;
        whole.reserve(package_.size() + payload_.size());
        whole.append(package_);
        Wipe(package_);
        package_.swap(whole);
        s_.report.FillPlaintextPanel(package_);
        package_ += payload_;
        Wipe(payload_);
    }
    // The digest follows the package into the compressor's file; appended here, it would copy
    // the whole package, which the report shares.
    packageDigest_ = TextMD5Hex(s_.digest, package_).toLatin1();
    return Outcome::Done;
}

Outcome MessagePipelines::Run::CompressPackage() {
    if (!NewTemp(packageFile_, QStringLiteral("plt"))) {
        SayNoTempFile(Entry::kNoTempName);
        return Outcome::Output;
    }
    const IoResult written = WriteStringsToFile(package_, packageFile_.file(), packageDigest_);
    // The compressor reads the file: the package in memory would only double the peak.
    Wipe(package_);
    if (!written) {
        SayFileProblem(Entry::kCannotWriteTemp, packageFile_.path(), written.text());
        return Outcome::Output;
    }
    if (!NewTemp(compressedFile_, QStringLiteral("squeeze"))) {
        SayNoTempFile(Entry::kNoSecondTempName);
        return Outcome::Output;
    }
    {
        SqueezeBuffers buffers(s_.squeeze);
        if (!buffers.Allocate()) {
            Say(Text(Entry::kNoCompressEncrypt));
            return Outcome::Engine;
        }
        if (s_.squeeze.compressFile(packageFile_.libraryPath(), compressedFile_.libraryPath(), 0) !=
            SQUEEZE_OK) {
            // The temporary folder is where the compressed copy could not be written.
            SayFileProblem(Entry::kCannotWriteTemp, compressedFile_.path(),
                           LibraryFailureText(s_.squeeze.lastError()));
            return Outcome::Output;
        }
    }
    packageFile_.Remove();
    return Outcome::Done;
}

Outcome MessagePipelines::Run::Seal(const QString& key, StagedFile& output) {
    if (!engineBuffers_.Allocate()) {
        Say(Text(Entry::kNoEngineEncrypt));
        return Outcome::Engine;
    }
    const SecretBytes engineKey = EngineKeyBytes(key);
    if (engineKey.isEmpty()) {
        NoKeyMessage(s_.dialogs, s_.text, true);
        return Outcome::Key;
    }
    if (const IoResult staged = output.Create(); !staged) {
        SayFileProblem(Entry::kCannotWriteFile, outputPath_, staged.text());
        return Outcome::Output;
    }
    s_.tumbler.initializeOperation(engineKey, kEncrypt, int(compressedFile_.file().size()),
                                   kNotDummy);
    // The engine takes paths: it is handed the open files themselves, so nothing put in the
    // staged file's place in a shared folder receives the ciphertext.
    const qint16 result =
        qint16(s_.tumbler.encryptFile(compressedFile_.libraryPath(), output.libraryPath()));
    engineBuffers_.Release();
    compressedFile_.Remove();
    // A failed engine leaves any earlier output file as it was.
    if (result < 0) {
        s_.tempFolder.RemoveMsgTempFolder();
        if (const int error = EngineWriteError(result); error != 0) {
            // The engine could not write the output: say where and why, not that it failed.
            SayFileProblem(Entry::kCannotWriteFile, outputPath_, SystemErrorText(error));
            return Outcome::Output;
        }
        Say(Text(Entry::kEncryptionFailed));
        return Outcome::Engine;
    }
    return Outcome::Done;
}

Outcome MessagePipelines::Run::DisguiseAndReplaceOutput(StagedFile& output) {
    QByteArray& ciphertext = outputCiphertext_;
    if (const IoResult read = output.file().ReadAll(ciphertext); !read) {
        Say(read.text() + QLatin1Char('\n') + Text(Entry::kFileNotRead));
        return Outcome::Output;
    }
    outputPrefix_ = MakeZipDisguise(quint32(ciphertext.size()), s_.random);
    IoResult written = output.file().Rewrite({&outputPrefix_, &ciphertext});
    if (const Outcome going = GoOn(); going != Outcome::Done) return going;
    if (written) written = output.Commit();
    if (!written) {
        SayFileProblem(Entry::kCannotWriteFile, outputPath_, written.text());
        return Outcome::Output;
    }
    return Outcome::Done;
}

void MessagePipelines::Run::Finish(const QString& outputPath) {
    progress_.ShowStatus(QString());
    // What was written, not what the name holds now: another file may stand there already.
    s_.report.FillCiphertextPanel(outputPath, outputPrefix_ + outputCiphertext_);
    encrypted_.outputBytes = outputPrefix_.size() + outputCiphertext_.size();
    encrypted_.outcome = Outcome::Done;
    s_.tempFolder.RemoveMsgTempFolder();
}

// ---------------------------------------------------------------------------------------
// Decryption
// ---------------------------------------------------------------------------------------

DecryptionResult MessagePipelines::DecryptMessage(const DecryptionRequest& request,
                                                  PipelineProgress& progress) {
    Run run(services_, progress, Entry::kDecryptButton, diskNoticeShown_);
    try {
        return run.Decrypt(request);
    } catch (const OutsideLibraryError& error) {
        run.SayLibraryProblem(error);
        DecryptionResult result;
        result.outcome = Outcome::Engine;
        return result;
    }
}

DecryptionResult MessagePipelines::Run::Decrypt(const DecryptionRequest& request) {
    if (request.inputPath.isEmpty()) {
        Say(Text(Entry::kNoInputFile), MsgIcon::None);
        return Ended(decrypted_, Outcome::Usage);
    }
    progress_.ReceivingStarts();
    if (!engineBuffers_.Allocate()) {
        Say(Text(Entry::kNoEngineDecrypt));
        return Ended(decrypted_, Outcome::Engine);
    }
    if (const Outcome stop = FirstStop(
            {[&] { return GoOn(); }, [&] { return StripDisguise(request.inputPath); },
             [&] { return GoOn(); }, [&] { return Open(request.key); }, [&] { return GoOn(); },
             [&] { return Expand(); }, [&] { return GoOn(); }, [&] { return Verify(); }});
        stop != Outcome::Done)
        return Ended(decrypted_, stop);

    decrypted_.text = FromCodePage(message_.text);
    progress_.ShowReceivedText(decrypted_.text);
    return Ended(decrypted_,
                 message_.name.isEmpty() ? Outcome::Done : SaveAppendedFile(request.folder));
}

Outcome MessagePipelines::Run::StripDisguise(const QString& inputPath) {
    MakeTempFolder();
    if (!NewTemp(cipherFile_, QStringLiteral("lop"))) {
        SayNoTempFile(Entry::kCannotReadInput);
        return Outcome::Output;
    }
    QByteArray received;
    if (const IoResult read = ReadFileToString(inputPath, received, kLargestOutputFileBytes + 1);
        !read) {
        // The received file itself is what cannot be read: name it, not the temporary folder.
        Say(Text(Entry::kReceivedFileUnreadable) + QLatin1Char(' ') + inputPath +
            QStringLiteral(":\n") + read.text());
        return Outcome::Input;
    }
    const qsizetype start = CiphertextStart(received);
    if (start < 0 || received.size() > kLargestOutputFileBytes) {
        Say(Text(Entry::kNotAMessage));
        return Outcome::Input;
    }
    receivedBytes_ = received.size();
    // Written from the received bytes in place: no second copy of a message of megabytes.
    const QByteArray ciphertext =
        QByteArray::fromRawData(received.constData() + start, received.size() - start);
    if (const IoResult written = WriteStringsToFile(ciphertext, cipherFile_.file()); !written) {
        const QString path = cipherFile_.path();
        cipherFile_.Remove();
        SayFileProblem(Entry::kCannotWriteFile, path, written.text());
        // With nothing to write, the received file is what held no ciphertext.
        return ciphertext.isEmpty() ? Outcome::Input : Outcome::Output;
    }
    return Outcome::Done;
}

Outcome MessagePipelines::Run::Open(const QString& key) {
    if (!NewTemp(compressedFile_, QStringLiteral("dec"))) {
        cipherFile_.Remove();
        SayNoTempFile(Entry::kNoTempName);
        return Outcome::Output;
    }
    const SecretBytes engineKey = EngineKeyBytes(key);
    if (engineKey.isEmpty()) {
        cipherFile_.Remove();
        NoKeyMessage(s_.dialogs, s_.text, false);
        return Outcome::Key;
    }
    s_.tumbler.initializeOperation(engineKey, kDecrypt, int(receivedBytes_), kNotDummy);
    const qint16 result =
        qint16(s_.tumbler.decryptFile(cipherFile_.libraryPath(), compressedFile_.libraryPath()));
    // Told before any temporary file goes and frees its space.
    const int writeError = EngineWriteReason(result, s_.tempFolder.fd());
    cipherFile_.Remove();
    engineBuffers_.Release();
    // Whatever partial output the engine kept is plaintext: it goes with compressedFile_.
    if (result != TUMBLER_OK) {
        return NotDecrypted(result, compressedFile_.path(), writeError);
    }
    return Outcome::Done;
}

Outcome MessagePipelines::Run::Expand() {
    int expanded = 0;
    int expandError = 0;
    {
        SqueezeBuffers buffers(s_.squeeze);
        if (!buffers.Allocate()) {
            Say(Text(Entry::kNoCompressDecrypt));
            return Outcome::Engine;
        }
        if (!NewTemp(packageFile_, QStringLiteral("dcr"))) {
            SayNoTempFile(Entry::kNoSecondTempName);
            return Outcome::Output;
        }
        expanded = s_.squeeze.expandFile(compressedFile_.libraryPath(), packageFile_.libraryPath(),
                                         int(kLargestPackageBytes));
        expandError = s_.squeeze.lastError();
        compressedFile_.Remove();
    }
    const QString packagePath = packageFile_.path();
    if (expanded != SQUEEZE_OK) {
        // The engine can pass data decrypted under a wrong key without noticing; the
        // expansion's checks then refuse it, and leave no package file behind to read.
        packageFile_.Remove();
        s_.tempFolder.RemoveMsgTempFolder();
        return NotDecrypted(ExpansionAsEngineResult(expanded), packagePath,
                            expanded == SQUEEZE_DESTINATION_ERROR ? expandError : 0);
    }
    const IoResult read = packageFile_.file().ReadAll(package_, kLargestPackageBytes + 1);
    packageFile_.Remove();
    s_.tempFolder.RemoveMsgTempFolder();
    if (!read) {
        SayFileProblem(Entry::kCannotReadPackage, packagePath, read.text());
        return Outcome::Output;
    }
    return Outcome::Done;
}

Outcome MessagePipelines::Run::Verify() {
    if (CheckPackageDigest(s_.digest, package_).failedWith(PackageFailure::DigestMismatch) &&
        !Ask(Text(Entry::kDigestMismatch) + QLatin1Char('\n') + Text(Entry::kMayBeWrong) +
                 QLatin1Char('\n') + Text(Entry::kUnpackAnyway),
             Question::UnpackChangedMessage, MsgIcon::Exclamation)) {
        return Outcome::DigestMismatch;
    }
    // The appended file's content keeps the package's storage: the plaintext is held once.
    message_ = ParsePackageBodyInPlace(package_);
    Wipe(package_);
    if (message_.status.failedWith(PackageFailure::Unreadable)) {
        Say(Text(Entry::kNotAMessage));
        return Outcome::Input;
    }
    return Outcome::Done;
}

QString MessagePipelines::Run::FolderForAppendedFile(const QString& requested) {
    if (!requested.isEmpty()) return requested;
    progress_.ShowAppendedFileRow();
    for (;;) {
        Say(Text(Entry::kHasAppendedFile) + QLatin1Char('\n') + Text(Entry::kChooseFolder),
            MsgIcon::None);
        if (const QString folder = progress_.ChooseFolderForAppendedFile(); !folder.isEmpty())
            return folder;
        // Asked to stop meanwhile (the program is quitting): the file is skipped, not asked
        // about again and again.
        if (progress_.CancelRequested() ||
            Ask(Text(Entry::kSkipAppendedFile), Question::SkipAppendedFile))
            return QString();
    }
}

Outcome MessagePipelines::Run::SaveAppendedFile(const QString& requestedFolder) {
    QString folder = FolderForAppendedFile(requestedFolder);
    if (folder.isEmpty()) {
        decrypted_.appendedFile = AppendedFileState::Skipped;
        return Outcome::Done;
    }
    // The name comes from the received file: it never leaves the chosen folder and never
    // replaces what is there (a file of that name is kept and the new one saved beside it), and
    // the file is complete before it takes its name.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    QString path;
    if (const IoResult saved = SaveAsNewFile(
            folder, SafeAppendedFileName(FromCodePage(message_.name)), message_.content, path);
        !saved) {
        Say(Text(Entry::kCannotWriteAppended) + QLatin1Char(' ') + folder + QStringLiteral(":\n") +
            saved.text());
        decrypted_.appendedFile = AppendedFileState::WriteFailed;
        return Outcome::Output;
    }
    decrypted_.appendedFile = AppendedFileState::Saved;
    decrypted_.savedPath = path;
    return Outcome::Done;
}

Outcome MessagePipelines::Run::NotDecrypted(int result, const QString& writtenPath,
                                            int error) const {
    QString line;
    Outcome outcome = Outcome::Input;
    switch (result) {
    case TUMBLER_ERR_BAD_LENGTH:
    case TUMBLER_ERR_BAD_LENGTH_KEPT:
        line = Text(Entry::kWrongKey) + QLatin1Char('\n') + Text(Entry::kCheckKey);
        outcome = Outcome::Key;
        break;
    case TUMBLER_ERR_INPUT_MISSING:
    case TUMBLER_ERR_INPUT_OPEN:
    case TUMBLER_ERR_READ:
        line = Text(Entry::kCannotReadReceived);
        break;
    case TUMBLER_ERR_OUTPUT_OPEN:
    case TUMBLER_ERR_WRITE:
    case TUMBLER_ERR_DEVICE_FULL:
        line = Text(Entry::kCannotWriteDecrypted) + QLatin1Char('\n') +
               Text(Entry::kCannotWriteTemp) + QLatin1Char(' ') + FolderOf(writtenPath) +
               QStringLiteral(":\n") + LibraryFailureText(error);
        outcome = Outcome::Output;
        break;
    default:
        // Blocks that do not decrypt are what a wrong key gives as often as a damaged file:
        // the line names both and asks to compare the key.
        if (result <= TUMBLER_ERR_BAD_BLOCKS_1 && result >= TUMBLER_ERR_BAD_BLOCKS_9) {
            line = Text(Entry::kWrongKey) + QLatin1Char('\n') + Text(Entry::kCheckKey);
            outcome = Outcome::Key;
        } else {
            line = Text(Entry::kDamaged);
        }
        break;
    }
    Say(Text(Entry::kNotDecrypted) + QLatin1Char('\n') + line);
    return outcome;
}
