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
#include "squeeze.h"
#include "text/CodePage.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"
#include "tumbler.h"

#include <QFileInfo>
#include <QLocale>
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

// Overwrites bytes in place (never a shared copy) and empties them.
void WipeBytes(QByteArray& bytes) {
    if (!bytes.isDetached()) {
        bytes = QByteArray();
        return;
    }
    ::explicit_bzero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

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
            WipeBytes(*bytes);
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
    // False, with the run marked cancelled, once the user has asked to stop.
    bool GoOn() {
        if (!progress_.CancelRequested()) return true;
        failed_ = Outcome::Cancelled;
        return false;
    }

    // Encryption
    bool PrepareText(const QString& typed);
    bool ReadFileToAppend(const QString& path);
    // The package's header (counts, text, name) in package_.
    bool StartPackage();
    bool BuildPackage();
    bool CompressPackage();
    bool Seal(const QString& key, StagedFile& output);
    bool DisguiseAndReplaceOutput(StagedFile& output);
    void Finish(const QString& outputPath);

    // Decryption
    bool StripDisguise(const QString& inputPath);
    bool Open(const QString& key);
    bool Expand();
    bool Verify();
    void SaveAppendedFile(const QString& folder);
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
        if (s_.tempFolder.MakeMsgTempFolder().isEmpty() || !s_.tempFolder.onDisk() ||
            diskNoticeShown_)
            return;
        diskNoticeShown_ = true;
        progress_.ShowPlaintextOnDisk(Text(Entry::kPlaintextOnDisk) + QLatin1Char(' ') +
                                      s_.tempFolder.baseFolder());
    }

    PipelineServices& s_;
    PipelineProgress& progress_;
    QString title_;
    bool& diskNoticeShown_;
    Outcome failed_ = Outcome::Done;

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
    const auto failed = [this] {
        encrypted_.outcome = failed_;
        return encrypted_;
    };
    outputPath_ = request.outputPath;
    if (!PrepareText(request.text)) return failed();
    if (request.outputPath.isEmpty()) {
        Say(Text(Entry::kNoOutputFile), MsgIcon::None);
        encrypted_.outcome = Outcome::Usage;
        return encrypted_;
    }
    const QString fileToAppend =
        request.fileToAppend.isEmpty() ? progress_.OfferFileToAppend() : request.fileToAppend;
    // The output would take the place of the file it carries.
    if (!fileToAppend.isEmpty() && SameFile(fileToAppend, request.outputPath)) {
        Say(Text(Entry::kOutputIsAnInput) + QLatin1Char(' ') + request.outputPath);
        encrypted_.outcome = Outcome::Usage;
        return encrypted_;
    }
    progress_.ShowStatus(QStringLiteral("     ") + Text(Entry::kEncrypting) +
                         QStringLiteral(" ...     "));

    // The filler and the prefix come from the system's random source: they may tell nothing of
    // the text or the key.
    if (!s_.random.seedFromSystem()) {
        Say(Text(Entry::kEncryptionFailed));
        encrypted_.outcome = Outcome::Engine;
        return encrypted_;
    }
    if (!ReadFileToAppend(fileToAppend) || !BuildPackage() || !GoOn() || !CompressPackage() ||
        !GoOn())
        return failed();

    // The output is written beside its place and renamed over it only when it is complete, so
    // a failure never destroys an earlier file of that name or leaves half a file.
    StagedFile output(request.outputPath, StagedFile::Links::Follow);
    if (!Seal(request.key, output) || !DisguiseAndReplaceOutput(output)) return failed();
    Finish(request.outputPath);
    return encrypted_;
}

bool MessagePipelines::Run::PrepareText(const QString& typed) {
    s_.report.ClearRM();
    encrypted_.text = TrimBlanks(typed);
    if (encrypted_.text.isEmpty()) {
        Say(Text(Entry::kNoTextToEncrypt), MsgIcon::None);
        failed_ = Outcome::Usage;
        return false;
    }
    textBytes_ = ToCodePage(encrypted_.text);
    // Refused before anything is written: the count field holds five digits.
    if (textBytes_.size() > kMaxPackageTextBytes) {
        Say(Text(Entry::kTextTooLong));
        failed_ = Outcome::Input;
        return false;
    }
    return true;
}

bool MessagePipelines::Run::ReadFileToAppend(const QString& path) {
    encrypted_.fileAppended = !path.isEmpty();
    if (!encrypted_.fileAppended) {
        payload_ = s_.random.RandomString(kFillerShortest, kFillerLongest, 1, 254);
        return true;
    }
    // A bare relative name has no folder part: take the name from the absolute path, or the
    // file would travel without a name and never reach the receiver.
    name_ = ToCodePage(FileNameOfPath(QFileInfo(path).absoluteFilePath(), NameCase::AsWritten));
    if (name_.size() > MaxFileNameChars) {
        RefuseFileNameTooLong(s_.dialogs, s_.text);
        failed_ = Outcome::Input;
        return false;
    }
    // The file is read straight behind the package's header: the largest file is never held
    // twice. The checks of the choice are made again on what is read, since the file may have
    // changed since: a message the receiver would refuse is never sent.
    if (!StartPackage()) return false;
    if (!AppendCheckedFile(s_.dialogs, s_.text, path, package_)) {
        failed_ = Outcome::Input;
        return false;
    }
    return true;
}

bool MessagePipelines::Run::StartPackage() {
    if (PackageHeader(textBytes_, name_, package_) != PackageBuild::Ok) {
        Say(Text(Entry::kTextTooLong));
        failed_ = Outcome::Input;
        return false;
    }
    return true;
}

bool MessagePipelines::Run::BuildPackage() {
    MakeTempFolder();
    // The plaintext panel shows what the user sends: never the filler that stands in for a
    // missing file, nor the digest.
    if (encrypted_.fileAppended) {
        s_.report.FillPlaintextPanel(package_);
    } else {
        if (!StartPackage()) return false;
        // Room for the whole package at once: growing it would leave copies of the plaintext in
        // freed memory.
        QByteArray whole;
        whole.reserve(package_.size() + payload_.size());
        whole.append(package_);
        WipeBytes(package_);
        package_.swap(whole);
        s_.report.FillPlaintextPanel(package_);
        package_ += payload_;
        WipeBytes(payload_);
    }
    // The digest follows the package into the compressor's file; appended here, it would copy
    // the whole package, which the report shares.
    packageDigest_ = TextMD5Hex(s_.digest, package_).toLatin1();
    return true;
}

bool MessagePipelines::Run::CompressPackage() {
    failed_ = Outcome::Output;
    if (!NewTemp(packageFile_, QStringLiteral("plt"))) {
        SayNoTempFile(Entry::kNoTempName);
        return false;
    }
    const IoResult written = WriteStringsToFile(package_, packageFile_.file(), packageDigest_);
    // The compressor reads the file: the package in memory would only double the peak.
    WipeBytes(package_);
    if (!written) {
        SayFileProblem(Entry::kCannotWriteTemp, packageFile_.path(), written.text());
        return false;
    }
    if (!NewTemp(compressedFile_, QStringLiteral("squeeze"))) {
        SayNoTempFile(Entry::kNoSecondTempName);
        return false;
    }
    {
        SqueezeBuffers buffers(s_.squeeze);
        if (!buffers.Allocate()) {
            Say(Text(Entry::kNoCompressEncrypt));
            failed_ = Outcome::Engine;
            return false;
        }
        if (s_.squeeze.compressFile(packageFile_.libraryPath(), compressedFile_.libraryPath(), 0) !=
            SQUEEZE_OK) {
            // The temporary folder is where the compressed copy could not be written.
            SayFileProblem(Entry::kCannotWriteTemp, compressedFile_.path(),
                           LibraryFailureText(s_.squeeze.lastError()));
            return false;
        }
    }
    packageFile_.Remove();
    return true;
}

bool MessagePipelines::Run::Seal(const QString& key, StagedFile& output) {
    if (!engineBuffers_.Allocate()) {
        Say(Text(Entry::kNoEngineEncrypt));
        failed_ = Outcome::Engine;
        return false;
    }
    const SecretBytes engineKey = EngineKeyBytes(key);
    if (engineKey.isEmpty()) {
        NoKeyMessage(s_.dialogs, s_.text, true);
        failed_ = Outcome::Key;
        return false;
    }
    if (const IoResult staged = output.Create(); !staged) {
        SayFileProblem(Entry::kCannotWriteFile, outputPath_, staged.text());
        failed_ = Outcome::Output;
        return false;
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
            failed_ = Outcome::Output;
            return false;
        }
        Say(Text(Entry::kEncryptionFailed));
        failed_ = Outcome::Engine;
        return false;
    }
    return true;
}

bool MessagePipelines::Run::DisguiseAndReplaceOutput(StagedFile& output) {
    failed_ = Outcome::Output;
    QByteArray& ciphertext = outputCiphertext_;
    if (const IoResult read = output.file().ReadAll(ciphertext); !read) {
        Say(read.text() + QLatin1Char('\n') + Text(Entry::kFileNotRead));
        return false;
    }
    outputPrefix_ = MakeZipDisguise(quint32(ciphertext.size()), s_.random);
    IoResult written = output.file().Rewrite({&outputPrefix_, &ciphertext});
    if (!GoOn()) return false;
    if (written) written = output.Commit();
    if (!written) {
        SayFileProblem(Entry::kCannotWriteFile, outputPath_, written.text());
        return false;
    }
    return true;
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
    const auto failed = [this] {
        decrypted_.outcome = failed_;
        return decrypted_;
    };
    if (request.inputPath.isEmpty()) {
        Say(Text(Entry::kNoInputFile), MsgIcon::None);
        decrypted_.outcome = Outcome::Usage;
        return decrypted_;
    }
    progress_.ReceivingStarts();
    if (!engineBuffers_.Allocate()) {
        Say(Text(Entry::kNoEngineDecrypt));
        decrypted_.outcome = Outcome::Engine;
        return decrypted_;
    }
    if (!GoOn() || !StripDisguise(request.inputPath) || !GoOn() || !Open(request.key) || !GoOn() ||
        !Expand() || !GoOn() || !Verify())
        return failed();

    decrypted_.text = FromCodePage(message_.text);
    progress_.ShowReceivedText(decrypted_.text);
    decrypted_.outcome = Outcome::Done;
    if (!message_.name.isEmpty()) SaveAppendedFile(request.folder);
    return decrypted_;
}

bool MessagePipelines::Run::StripDisguise(const QString& inputPath) {
    failed_ = Outcome::Output;
    MakeTempFolder();
    if (!NewTemp(cipherFile_, QStringLiteral("lop"))) {
        SayNoTempFile(Entry::kCannotReadInput);
        return false;
    }
    QByteArray received;
    if (const IoResult read = ReadFileToString(inputPath, received, kLargestOutputFileBytes + 1);
        !read) {
        // The received file itself is what cannot be read: name it, not the temporary folder.
        Say(Text(Entry::kReceivedFileUnreadable) + QLatin1Char(' ') + inputPath +
            QStringLiteral(":\n") + read.text());
        failed_ = Outcome::Input;
        return false;
    }
    const qsizetype start = CiphertextStart(received);
    if (start < 0 || received.size() > kLargestOutputFileBytes) {
        Say(Text(Entry::kNotAMessage));
        failed_ = Outcome::Input;
        return false;
    }
    receivedBytes_ = received.size();
    // Written from the received bytes in place: no second copy of a message of megabytes.
    const QByteArray ciphertext =
        QByteArray::fromRawData(received.constData() + start, received.size() - start);
    if (const IoResult written = WriteStringsToFile(ciphertext, cipherFile_.file()); !written) {
        const QString path = cipherFile_.path();
        cipherFile_.Remove();
        SayFileProblem(Entry::kCannotWriteFile, path, written.text());
        if (ciphertext.isEmpty()) failed_ = Outcome::Input;
        return false;
    }
    return true;
}

bool MessagePipelines::Run::Open(const QString& key) {
    if (!NewTemp(compressedFile_, QStringLiteral("dec"))) {
        cipherFile_.Remove();
        SayNoTempFile(Entry::kNoTempName);
        failed_ = Outcome::Output;
        return false;
    }
    const SecretBytes engineKey = EngineKeyBytes(key);
    if (engineKey.isEmpty()) {
        cipherFile_.Remove();
        NoKeyMessage(s_.dialogs, s_.text, false);
        failed_ = Outcome::Key;
        return false;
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
        failed_ = NotDecrypted(result, compressedFile_.path(), writeError);
        return false;
    }
    return true;
}

bool MessagePipelines::Run::Expand() {
    int expanded = 0;
    int expandError = 0;
    {
        SqueezeBuffers buffers(s_.squeeze);
        if (!buffers.Allocate()) {
            Say(Text(Entry::kNoCompressDecrypt));
            failed_ = Outcome::Engine;
            return false;
        }
        if (!NewTemp(packageFile_, QStringLiteral("dcr"))) {
            SayNoTempFile(Entry::kNoSecondTempName);
            failed_ = Outcome::Output;
            return false;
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
        failed_ = NotDecrypted(ExpansionAsEngineResult(expanded), packagePath,
                               expanded == SQUEEZE_DESTINATION_ERROR ? expandError : 0);
        return false;
    }
    const IoResult read = packageFile_.file().ReadAll(package_, kLargestPackageBytes + 1);
    packageFile_.Remove();
    s_.tempFolder.RemoveMsgTempFolder();
    if (!read) {
        SayFileProblem(Entry::kCannotReadPackage, packagePath, read.text());
        failed_ = Outcome::Output;
        return false;
    }
    return true;
}

bool MessagePipelines::Run::Verify() {
    if (CheckPackageDigest(s_.digest, package_) == PackageStatus::DigestMismatch &&
        !Ask(Text(Entry::kDigestMismatch) + QLatin1Char('\n') + Text(Entry::kMayBeWrong) +
                 QLatin1Char('\n') + Text(Entry::kUnpackAnyway),
             Question::UnpackChangedMessage, MsgIcon::Exclamation)) {
        failed_ = Outcome::DigestMismatch;
        return false;
    }
    // The appended file's content keeps the package's storage: the plaintext is held once.
    message_ = ParsePackageBodyInPlace(package_);
    WipeBytes(package_);
    if (message_.status == PackageStatus::Unreadable) {
        Say(Text(Entry::kNotAMessage));
        failed_ = Outcome::Input;
        return false;
    }
    return true;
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

void MessagePipelines::Run::SaveAppendedFile(const QString& requestedFolder) {
    QString folder = FolderForAppendedFile(requestedFolder);
    if (folder.isEmpty()) {
        decrypted_.appendedFile = AppendedFileState::Skipped;
        return;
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
        decrypted_.outcome = Outcome::Output;
        return;
    }
    decrypted_.appendedFile = AppendedFileState::Saved;
    decrypted_.savedPath = path;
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
