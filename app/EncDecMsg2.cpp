/*
 * Turns the text box's text, plus an optional file or random filler, into one disguised output
 * file under the quick key, and turns such a file back into text and file. Encryption builds a
 * package with a trailing digest, writes it to a temporary file, compresses that into a second
 * one, then encrypts into a staged file beside the output, puts a ZIP-like prefix in front and
 * renames it into place. Decryption runs the same steps in reverse and saves any appended file.
 * Guard objects wipe temporaries and free the library buffers on every return or library throw,
 * and the click handlers restore the window afterwards.
 */
#include "EncDecMsg2.h"

#include "CodePage.h"
#include "FileProc.h"
#include "Language.h"
#include "MainWindowModel.h"
#include "MessageFormat.h"
#include "QN_common.h"
#include "QuickKey.h"
#include "RandomnessReport.h"
#include "StrProc.h"
#include "TextEntries.h"
#include "UserDialogs.h"
#include "folder.h"
#include "md5.h"
#include "outside/DigestLib.h"
#include "outside/Squeeze.h"
#include "outside/Tumbler.h"
#include "outside/Utilpack.h"
#include "squeeze.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// Passes given to OverwriteFile for each plaintext or compressed temporary before it is deleted.
constexpr int kOverwritePasses = 1000;
// Bounds for the length of the random filler that stands in for an appended file; the sequence is
// seeded from the text and key first, so the same pair gives the same filler.
constexpr int kFillerShortest = 20000;
constexpr int kFillerLongest = 50000;

// QFileInfo reports 0 for a file it cannot find, so a missing file reads as empty here.
qint64 FileSize(const QString& path) {
    return QFileInfo(path).size();
}

// A free temporary file name with that extension in the operation's folder; "" when none is
// free (the pipelines show their own message then, not the failure text).
QString TempName(PipelineServices& s, const QString& extension) {
    // NewTempFileName clears name before it tries anything, so on any failure this returns an
    // empty string, which callers test.
    QString name;
    (void)NewTempFileName(s.utilpack, s.tempFolder.path(), QStringLiteral("temp"), extension, name,
                          s.tempNameWaitMs);
    return name;
}

// A temporary file that held plaintext or compressed data: overwritten, then deleted, on
// every path out of the pipeline, failures included.
class SecretTempFile {
  public:
    // Keeps a reference, so the Utilpack must outlive this guard; the file at the held path is
    // created later by whoever writes it.
    explicit SecretTempFile(Utilpack& utilpack) : utilpack_(utilpack) {}
    // Running Destroy here means an early return or a library throw still wipes and deletes the
    // file.
    ~SecretTempFile() { Destroy(); }
    SecretTempFile(const SecretTempFile&) = delete;
    SecretTempFile& operator=(const SecretTempFile&) = delete;

    // Only records the path; a name taken but never written leaves nothing on disk, and Destroy
    // copes with that.
    void Hold(const QString& path) { path_ = path; }
    const QString& path() const { return path_; }
    // noexcept because the destructor calls it; an explicit call followed by the destructor does
    // the work once, since the path is cleared.
    void Destroy() noexcept {
        if (path_.isEmpty()) return;
        try {
            // Only a file that exists is overwritten; KillFile reports success for a missing path,
            // so a name never written costs nothing.
            if (FileExists(path_))
                (void)OverwriteFile(utilpack_, path_, kOverwritePasses, ReadOnlyFiles::MakeWritable,
                                    ClusterSlack::Leave);
        } catch (...) {
            // Without the utility library the file can only be deleted.
        }
        (void)KillFile(path_, ReadOnlyFiles::MakeWritable);
        path_.clear();
    }

  private:
    Utilpack& utilpack_;
    QString path_;
};

// The engine's buffers for one operation.
class EngineBuffers {
  public:
    explicit EngineBuffers(Tumbler& tumbler) : tumbler_(tumbler) {}
    ~EngineBuffers() { Release(); }
    EngineBuffers(const EngineBuffers&) = delete;
    EngineBuffers& operator=(const EngineBuffers&) = delete;
    // held_ takes the library's answer, so Release and the destructor free only buffers that were
    // really allocated.
    bool Allocate() { return held_ = tumbler_.allocate_buffers() != 0; }
    void Release() noexcept {
        // Cleared before the call, so a throwing deallocation is never retried by the destructor.
        if (!held_) return;
        held_ = false;
        try {
            tumbler_.deallocate_buffers();
        } catch (...) {
        }
    }

  private:
    Tumbler& tumbler_;
    bool held_ = false;
};

// The compression library's buffers for one operation.
class SqueezeBuffers {
  public:
    explicit SqueezeBuffers(Squeeze& squeeze) : squeeze_(squeeze) {}
    ~SqueezeBuffers() { Release(); }
    SqueezeBuffers(const SqueezeBuffers&) = delete;
    SqueezeBuffers& operator=(const SqueezeBuffers&) = delete;
    // Same pattern as EngineBuffers: alb's nonzero answer means buffers are held and dalb must
    // follow.
    bool Allocate() { return held_ = squeeze_.alb() != 0; }
    void Release() noexcept {
        if (!held_) return;
        held_ = false;
        try {
            squeeze_.dalb();
        } catch (...) {
        }
    }

  private:
    Squeeze& squeeze_;
    bool held_ = false;
};

// A failed expansion in the terms of the engine's result codes, for the message to the user:
// data that does not expand is what a wrong key or a damaged file leaves.
int ExpansionAsEngineResult(int expanded) {
    // Codes chosen to fit NotDecrypted: -8 gives the wrong-key text, -7 the cannot-write text, and
    // -1 falls to the damaged-file text.
    if (expanded == SQUEEZE_DATA_ERROR) return -8;
    if (expanded == SQUEEZE_DESTINATION_ERROR) return -7;
    return -1;
}

} // namespace

QString SafeAppendedFileName(const QString& name) {
    // Keeps only what follows the last '/', so "../x/report.txt" becomes "report.txt"; a trailing
    // '/' leaves an empty name.
    QString safe = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // Bytes 0-31 and 127 become '_', e.g. "a\nb" gives "a_b".
    for (QChar& c : safe)
        if (c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char('_');
    // Empty, "." and ".." would name the folder itself or its parent, so a fixed name takes their
    // place.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("appended-file");
    return safe;
}

// Stores references to services and model, so both must outlive this object; logic_ shares the
// same model, text and dialogs.
EncDecMsg2::EncDecMsg2(PipelineServices& services, MainWindowModel& model)
    : s_(services), model_(model), logic_(model, services.text, services.dialogs) {}

QString EncDecMsg2::Text(Entry entry) const {
    return s_.text.GetProgramText(entry);
}

// Always a single OK button; callers pass false for messages that need no exclamation icon.
void EncDecMsg2::Say(const QString& text, const QString& title, bool exclamation) const {
    s_.dialogs.showMessage({text, title, exclamation ? MsgIcon::Exclamation : MsgIcon::None,
                            MsgButtons::Ok, MsgAnswer::Ok});
}

QByteArray EncDecMsg2::MakeZipDisguise(quint32 length) {
    // Draws from the same random sequence Encrypt seeds, after any filler, so the prefix also
    // follows from text and key.
    return ::MakeZipDisguise(length, s_.random);
}

// ---------------------------------------------------------------------------------------
// Encryption
// ---------------------------------------------------------------------------------------

Outcome EncDecMsg2::cmdEncryptMessage_Click() {
    // Refused before any control changes, so the window needs no restoring.
    if (model_.strQuickKey.isEmpty()) {
        NoKeyMessage(s_.dialogs, s_.text, true);
        return Outcome::Key;
    }
    if (model_.cmdHideShowQuickKey.text == Text(Entry::kShowKey) && logic_.AskToShowQuickKey())
        return Outcome::Declined;

    model_.cmdSpecifyFile[1].visible = true;
    model_.appendedFileLabelInFront = false;
    model_.lblAppendedFile.visible = false;

    // Asks before anything is built; the default answer is Yes.
    if (FileExists(model_.txbFile[1].text)) {
        const MsgAnswer answer = s_.dialogs.showMessage(
            {Text(Entry::kOverwriteOutput), Text(Entry::kOverwriteOutputTitle), MsgIcon::None,
             MsgButtons::YesNo, MsgAnswer::Yes});
        if (answer != MsgAnswer::Yes) return Outcome::Declined;
    }

    // Encrypt writes a status line into the key box; the saved text goes back whatever the
    // outcome.
    const QString savedKeyBox = model_.txbQuickKey.text;
    logic_.SetControlsEnabled(false, false, false, true, false);
    model_.cmdQuit.enabled = true;
    model_.blnEncrypt = true;

    const Outcome outcome = EncryptMessage();

    logic_.SetControlsEnabled(true, false, false, true, false);
    model_.quickKeyStyle = KeyBoxStyle{};
    model_.txbQuickKey.text = savedKeyBox;
    model_.cmdDecryptMessage.enabled = false;
    // Enabled only when both RM counters are positive; Encrypt calls ClearRM at its start, so a
    // failed run leaves it off.
    model_.cmdViewCiphertext.enabled = s_.report.RM[0] > 0 && s_.report.RM[1] > 0;
    return outcome;
}

Outcome EncDecMsg2::EncryptMessage() {
    const QString title = model_.cmdEncryptMessage.text;
    // A library throw unwinds the guards in Encrypt first, so temporaries are wiped and buffers
    // freed before the message appears.
    try {
        return Encrypt(title);
    } catch (const OutsideLibraryError& error) {
        Say(Text(Entry::kLibraryProblem) + QLatin1Char('\n') + error.message(), title);
        return Outcome::Engine;
    }
}

Outcome EncDecMsg2::Encrypt(const QString& title) {
    // 1-3: the text and the output file.
    model_.cmdViewCiphertext.enabled = false;
    s_.report.ClearRM();
    // The trimmed text is written back to the box, so the user sees exactly what was encrypted.
    const QString text = TrimBlanks(model_.txbText.text);
    model_.txbText.text = text;
    if (text.isEmpty()) {
        Say(Text(Entry::kNoTextToEncrypt), title, false);
        return Outcome::Usage;
    }
    const QByteArray textBytes = ToCodePage(text);
    // Refused before anything is written: the count field holds five digits.
    if (textBytes.size() > kMaxPackageTextBytes) {
        Say(Text(Entry::kTextTooLong), title);
        return Outcome::Input;
    }
    const QString outputPath = model_.txbFile[1].text;
    if (outputPath.isEmpty()) {
        Say(Text(Entry::kNoOutputFile), title, false);
        return Outcome::Usage;
    }

    // 4: offer to append a file.
    if (model_.txbFile[0].text.isEmpty()) {
        // Default No; a Yes opens the picker, whose choice is read below when the payload is
        // chosen.
        const MsgAnswer answer = s_.dialogs.showMessage(
            {Text(Entry::kNoFileAppended) + QLatin1Char('\n') + Text(Entry::kChooseFileToAppend),
             title, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::No});
        if (answer == MsgAnswer::Yes) logic_.cmdSpecifyFile_Click(0);
    }

    // 5: the status line.
    model_.Repaint();
    // The key box doubles as a status line while the run lasts; its style changes for the run and
    // is reset by the click handler.
    model_.txbQuickKey.text =
        QStringLiteral("     ") + Text(Entry::kEncrypting) + QStringLiteral(" ...     ");
    model_.quickKeyStyle = {true, true, true};
    model_.Repaint();

    // 6: the same text and key give the same filler and prefix.
    s_.random.seed(RandomSequence::MessageSeed(
        TextMD5(s_.digest, text, -1),
        model_.strQuickKey.isEmpty() ? QChar() : model_.strQuickKey[0]));

    // 7: the appended file, or filler.
    const QString appendPath = model_.txbFile[0].text;
    const bool appending = !appendPath.isEmpty();
    QByteArray payload;
    QByteArray name;
    if (!appending) {
        // Filler of 20000 to 50000 bytes from the seeded sequence keeps output sizes from
        // revealing the text length.
        payload = s_.random.RandomString(kFillerShortest, kFillerLongest, 1, 254);
    } else {
        if (const IoResult read = ReadFileToString(appendPath, payload); !read) {
            Say(read.text() + QLatin1Char('\n') + Text(Entry::kFileNotRead), title);
            return Outcome::Input;
        }
        // A bare relative name has no folder part: take the name from the absolute path, or
        // the file would travel without a name and never reach the receiver.
        name =
            ToCodePage(FileNameOfPath(QFileInfo(appendPath).absoluteFilePath(), NameCase::Lower));
        // The limit applies to the name's bytes after code page conversion, not to its characters.
        if (name.size() > MaxFileNameChars) {
            Say(Text(Entry::kFileNameTooLong), title);
            return Outcome::Input;
        }
    }

    // 8-11: the package, with the plaintext panel filled before the filler goes in.
    s_.tempFolder.MakeMsgTempFolder();
    QByteArray package;
    // Any header failure is reported as text too long, the same message as the earlier size check.
    if (PackageHeader(textBytes, name, package) != PackageBuild::Ok) {
        Say(Text(Entry::kTextTooLong), title);
        return Outcome::Input;
    }
    // With a real file the panel sees header plus file content; with filler it sees only the
    // header, so random bytes never enter the plaintext figures.
    if (appending) {
        package += payload;
        s_.report.FillPlaintextPanel(package);
    } else {
        s_.report.FillPlaintextPanel(package);
        package += payload;
    }
    // From here only package holds the payload bytes.
    payload.clear();
    // The digest goes last, so it covers header, text and payload or filler alike.
    AppendDigest(s_.digest, package);

    // 12-13: the package file.
    SecretTempFile packageFile(s_.utilpack);
    // The package on disk is plaintext, so it is held by a guard from the moment its name is
    // taken.
    packageFile.Hold(TempName(s_, QStringLiteral("plt")));
    if (packageFile.path().isEmpty()) {
        Say(Text(Entry::kNoTempName), title);
        return Outcome::Output;
    }
    if (!WriteStringsToFile(package, packageFile.path())) {
        Say(Text(Entry::kCannotWriteTemp) + QLatin1Char(' ') + DriveOfPath(outputPath), title);
        return Outcome::Output;
    }

    // 14-17: compress it; the package file is overwritten and deleted.
    SecretTempFile compressedFile(s_.utilpack);
    compressedFile.Hold(TempName(s_, QStringLiteral("squeeze")));
    if (compressedFile.path().isEmpty()) {
        Say(Text(Entry::kNoSecondTempName), title);
        return Outcome::Output;
    }
    {
        // The inner scope frees the compression buffers before the engine's are taken, so both
        // libraries never hold buffers at once.
        SqueezeBuffers squeezeBuffers(s_.squeeze);
        if (!squeezeBuffers.Allocate()) {
            Say(Text(Entry::kNoCompressEncrypt), title);
            return Outcome::Engine;
        }
        s_.squeeze.cf(packageFile.path(), compressedFile.path(), 0);
    }
    // Wiped now rather than at return, so no plaintext stays on disk during encryption.
    packageFile.Destroy();

    // 18-22: encrypt into a staged file beside the output.
    EngineBuffers engineBuffers(s_.tumbler);
    if (!engineBuffers.Allocate()) {
        Say(Text(Entry::kNoEngineEncrypt), title);
        return Outcome::Engine;
    }
    // An empty key is refused here too, since EncryptMessage can be called without the click
    // handler's check.
    const SecretBytes key = EngineKeyBytes(model_.strQuickKey);
    if (key.isEmpty()) {
        NoKeyMessage(s_.dialogs, s_.text, true);
        return Outcome::Key;
    }
    // The output is written beside its place and renamed over it only when it is complete, so
    // a failure never destroys an earlier file of that name or leaves half a file.
    StagedFile output(outputPath, StagedFile::Links::Follow);
    if (const IoResult staged = output.Create(); !staged) {
        Say(Text(Entry::kCannotWriteFile) + QLatin1Char(' ') + DriveOfPath(outputPath) +
                QStringLiteral(":\n") + staged.text(),
            title);
        return Outcome::Output;
    }
    // The length handed to the engine is the compressed file's size, read from disk and narrowed
    // to int.
    s_.tumbler.operation_initialization(key, 1, int(FileSize(compressedFile.path())), 0);
    // The result is narrowed to 16 bits; a negative value is taken as failure below.
    const qint16 result = qint16(s_.tumbler.encrypt_file(compressedFile.path(), output.path()));
    // Freed and wiped explicitly so the disguise step runs with no engine buffers or compressed
    // data left.
    engineBuffers.Release();
    compressedFile.Destroy();

    // 24: an engine failure leaves any earlier output file as it was.
    if (result < 0) {
        // The staged file is unlinked by its destructor on return, so any earlier output file
        // stays untouched.
        Say(Text(Entry::kEncryptionFailed), title);
        s_.tempFolder.RemoveMsgTempFolder();
        return Outcome::Engine;
    }

    // 23: the disguise prefix in front of the ciphertext, then the output takes its place.
    QByteArray ciphertext;
    // The staged ciphertext is read back whole because the prefix needs its exact length.
    if (const IoResult read = ReadFileToString(output.path(), ciphertext); !read) {
        Say(read.text() + QLatin1Char('\n') + Text(Entry::kFileNotRead), title);
        return Outcome::Output;
    }
    const QByteArray prefix = MakeZipDisguise(quint32(ciphertext.size()));
    // Rewrites the staged file as prefix then ciphertext; Commit fsyncs and renames only if that
    // succeeded, otherwise the destructor removes the staged file.
    IoResult written = WriteStringsToFile(prefix, output.path(), ciphertext);
    if (written) written = output.Commit();
    if (!written) {
        Say(Text(Entry::kCannotWriteFile) + QLatin1Char(' ') + DriveOfPath(outputPath) +
                QStringLiteral(":\n") + written.text(),
            title);
        return Outcome::Output;
    }

    // 25: success.
    model_.txbQuickKey.text.clear();
    model_.Repaint();
    s_.report.FillCiphertextPanel(outputPath);
    // Kilobytes with two decimals in the system locale, e.g. 3584 bytes gives "3.50".
    const QString size = QLocale::system().toString(double(FileSize(outputPath)) / 1024.0, 'f', 2);
    Say(Text(appending ? Entry::kEncryptedWithFile : Entry::kEncrypted) + QStringLiteral("\n\n") +
            Text(Entry::kOutputSize) + QLatin1Char(' ') + size + QStringLiteral(" Kb ") +
            Text(Entry::kOutputSaved) + QLatin1Char('\n') + Text(Entry::kSendOutput),
        title, false);
    model_.cmdViewCiphertext.enabled = s_.report.RM[0] > 0 && s_.report.RM[1] > 0;
    // Removed only after every temporary guard has already been destroyed.
    s_.tempFolder.RemoveMsgTempFolder();
    return Outcome::Done;
}

// ---------------------------------------------------------------------------------------
// Decryption
// ---------------------------------------------------------------------------------------

Outcome EncDecMsg2::cmdDecryptMessage_Click() {
    // false selects the decryption wording of the no-key message.
    if (model_.strQuickKey.isEmpty()) {
        NoKeyMessage(s_.dialogs, s_.text, false);
        return Outcome::Key;
    }
    if (model_.cmdHideShowQuickKey.text == Text(Entry::kShowKey) && logic_.AskToShowQuickKey())
        return Outcome::Declined;

    // Text, output box and frame are cleared before the run, so a failure shows nothing from an
    // earlier message.
    model_.txbText.text.clear();
    model_.cmdSpecifyFile[1].visible = false;
    model_.appendedFileLabelInFront = false;
    model_.lblAppendedFile.visible = false;
    model_.txbFile[1].text.clear();
    model_.SavedFileNames[3].clear();
    model_.Frame1.visible = false;
    model_.RandomnessViewAvailable = false;
    model_.Repaint();

    const QString savedKeyBox = model_.txbQuickKey.text;
    model_.txbQuickKey.text =
        QStringLiteral("     ") + Text(Entry::kDecrypting) + QStringLiteral(" ...     ");
    model_.quickKeyStyle = {true, true, true};
    logic_.SetControlsEnabled(false, false, false, true, false);
    model_.cmdQuit.enabled = true;

    const Outcome outcome = DecryptMessage();

    logic_.SetControlsEnabled(true, false, false, true, false);
    model_.quickKeyStyle = KeyBoxStyle{};
    model_.txbQuickKey.text = savedKeyBox;
    // After decryption both Encrypt and View ciphertext stay disabled until the user acts again.
    model_.cmdEncryptMessage.enabled = false;
    model_.cmdViewCiphertext.enabled = false;
    return outcome;
}

Outcome EncDecMsg2::DecryptMessage() {
    const QString title = model_.cmdDecryptMessage.text;
    try {
        return Decrypt(title);
    } catch (const OutsideLibraryError& error) {
        Say(Text(Entry::kLibraryProblem) + QLatin1Char('\n') + error.message(), title);
        return Outcome::Engine;
    }
}

Outcome EncDecMsg2::Decrypt(const QString& title) {
    // 2-4
    const QString inputPath = model_.txbFile[0].text;
    // The input box is the one that names the appended file when encrypting.
    if (inputPath.isEmpty()) {
        Say(Text(Entry::kNoInputFile), title, false);
        return Outcome::Usage;
    }
    model_.cmdSpecifyFile[1].enabled = false;
    model_.txbFile[1].enabled = false;
    // Taken before any file work; released explicitly after decryption or by the guard on an early
    // return.
    EngineBuffers engineBuffers(s_.tumbler);
    if (!engineBuffers.Allocate()) {
        Say(Text(Entry::kNoEngineDecrypt), title);
        return Outcome::Engine;
    }

    // 5-8: the ciphertext without its disguise prefix, in the temporary folder.
    s_.tempFolder.MakeMsgTempFolder();
    // The ciphertext copy is a plain name, not a guard: it is deleted without overwriting at each
    // exit once it exists, and it exists only after the write below.
    const QString cipherFile = TempName(s_, QStringLiteral("lop"));
    if (cipherFile.isEmpty()) {
        Say(Text(Entry::kCannotReadInput), title);
        return Outcome::Output;
    }
    const auto problem = [&](Entry entry, const QString& path, const QString& reason) {
        Say(Text(entry) + QLatin1Char(' ') + DriveOfPath(path) + QStringLiteral(":\n") + reason,
            title);
    };
    QByteArray received;
    // Reading one byte past the limit exposes an oversize file: with limit L, a file of L+5 bytes
    // yields L+1 bytes and is refused below, while one of exactly L passes.
    if (const IoResult read = ReadFileToString(inputPath, received, kLargestOutputFileBytes + 1);
        !read) {
        problem(Entry::kCannotReadInput, cipherFile, read.text());
        return Outcome::Input;
    }
    // Separates the disguise prefix from the ciphertext; readable is false for a file without the
    // expected form.
    const OutputFileSplit split = SplitOutputFile(received);
    if (!split.readable || received.size() > kLargestOutputFileBytes) {
        Say(Text(Entry::kNotAMessage), title);
        return Outcome::Input;
    }
    if (const IoResult written = WriteStringsToFile(split.ciphertext, cipherFile); !written) {
        (void)KillFile(cipherFile, ReadOnlyFiles::MakeWritable);
        problem(Entry::kCannotWriteFile, cipherFile, written.text());
        // WriteStringsToFile fails with ENODATA on empty data, so a file holding only a prefix
        // counts as bad input, not a write failure.
        return split.ciphertext.isEmpty() ? Outcome::Input : Outcome::Output;
    }

    // 9-13: decrypt into the temporary folder.
    SecretTempFile compressedFile(s_.utilpack);
    // Decrypted data is compressed plaintext, so this file gets a wiping guard.
    compressedFile.Hold(TempName(s_, QStringLiteral("dec")));
    if (compressedFile.path().isEmpty()) {
        (void)KillFile(cipherFile, ReadOnlyFiles::MakeWritable);
        Say(Text(Entry::kNoTempName), title);
        return Outcome::Output;
    }
    const SecretBytes key = EngineKeyBytes(model_.strQuickKey);
    if (key.isEmpty()) {
        (void)KillFile(cipherFile, ReadOnlyFiles::MakeWritable);
        NoKeyMessage(s_.dialogs, s_.text, false);
        return Outcome::Key;
    }
    s_.tumbler.operation_initialization(key, 0, int(received.size()), 0);
    const qint16 result = qint16(s_.tumbler.decrypt_file(cipherFile, compressedFile.path()));
    (void)KillFile(cipherFile, ReadOnlyFiles::MakeWritable);
    engineBuffers.Release();
    // Any nonzero result counts as failure here, while encryption only checks for negative ones.
    if (result != 0) {
        // Whatever partial output the engine kept is plaintext: it goes with compressedFile.
        return NotDecrypted(title, result);
    }

    // 14-18: expand the package and read it; both temporaries are overwritten and deleted.
    QByteArray package;
    int expanded = 0;
    // Declared outside the scope below so it survives the release of the compression buffers and
    // can be read afterwards.
    SecretTempFile packageFile(s_.utilpack);
    {
        SqueezeBuffers squeezeBuffers(s_.squeeze);
        if (!squeezeBuffers.Allocate()) {
            Say(Text(Entry::kNoCompressDecrypt), title);
            return Outcome::Engine;
        }
        packageFile.Hold(TempName(s_, QStringLiteral("dcr")));
        if (packageFile.path().isEmpty()) {
            Say(Text(Entry::kNoSecondTempName), title);
            return Outcome::Output;
        }
        expanded = s_.squeeze.dcf(compressedFile.path(), packageFile.path(), 0);
        compressedFile.Destroy();
    }
    // Copied because Destroy clears the held path and an error message below still needs it.
    const QString packagePath = packageFile.path();
    if (expanded != 0) {
        // The engine can pass data decrypted under a wrong key without noticing; the
        // expansion's checks then refuse it, and leave no package file behind to read.
        packageFile.Destroy();
        s_.tempFolder.RemoveMsgTempFolder();
        return NotDecrypted(title, ExpansionAsEngineResult(expanded));
    }
    // The package is read and then wiped at once, before the read's result is checked, so
    // plaintext leaves the disk either way.
    const IoResult packageRead = ReadFileToString(packagePath, package);
    packageFile.Destroy();
    s_.tempFolder.RemoveMsgTempFolder();
    if (!packageRead) {
        problem(Entry::kCannotReadPackage, packagePath, packageRead.text());
        return Outcome::Output;
    }

    // 20: the check value.
    MessagePackage message = ReadPackage(s_.digest, package);
    // The default is No; a Yes re-parses the body without the digest check, which can still find
    // it unreadable.
    if (message.status == PackageStatus::DigestMismatch) {
        const MsgAnswer answer = s_.dialogs.showMessage(
            {Text(Entry::kDigestMismatch) + QLatin1Char('\n') + Text(Entry::kMayBeWrong) +
                 QLatin1Char('\n') + Text(Entry::kUnpackAnyway),
             title, MsgIcon::Exclamation, MsgButtons::YesNo, MsgAnswer::No});
        if (answer != MsgAnswer::Yes) return Outcome::DigestMismatch;
        message = ParsePackageBody(package);
    }
    if (message.status == PackageStatus::Unreadable) {
        Say(Text(Entry::kNotAMessage), title);
        return Outcome::Input;
    }

    // 21-24: the text, then the appended file.
    model_.txbText.text = FromCodePage(message.text);
    bool skipped = false;
    // An empty name means the sender used filler, so there is no file to save.
    const bool appended = !message.name.isEmpty();
    if (appended) {
        const Outcome saved = SaveAppendedFile(title, message.name, message.content, skipped);
        // Any outcome except Done ends here without the success message; a skip returns Done with
        // skipped set.
        if (saved != Outcome::Done) return saved;
    }
    // No file gives the plain text, a saved file the with-file text, and a skip the plain text
    // followed by the skipped note.
    QString first = Text(Entry::kDecrypted);
    if (appended && !skipped) first = Text(Entry::kDecryptedWithFile);
    if (appended && skipped) first += QLatin1Char(' ') + Text(Entry::kFileSkipped);
    Say(first + QStringLiteral("\n\n") + Text(Entry::kTextInTextbox) + QLatin1Char('\n') +
            Text(Entry::kReplyHint) + QStringLiteral("\n'") + model_.optEncrypt.text +
            QStringLiteral("'."),
        title, false);
    return Outcome::Done;
}

Outcome EncDecMsg2::NotDecrypted(const QString& title, int result) {
    QString line;
    Outcome outcome = Outcome::Input;
    // -8 comes from the engine or from a data error in expansion; both are reported as a wrong key
    // with the Key outcome.
    if (result == -8) {
        line = Text(Entry::kWrongKey) + QLatin1Char('\n') + Text(Entry::kCheckKey);
        outcome = Outcome::Key;
    } else if (result == -3 || result == -4 || result == -6) {
        line = Text(Entry::kCannotReadReceived);
    } else if (result == -5 || result == -7 || result == -9) {
        line = Text(Entry::kCannotWriteDecrypted);
        outcome = Outcome::Output;
    } else {
        line = Text(Entry::kDamaged);
    }
    Say(Text(Entry::kNotDecrypted) + QLatin1Char('\n') + line, title);
    return outcome;
}

Outcome EncDecMsg2::SaveAppendedFile(const QString& title, const QByteArray& name,
                                     const QByteArray& content, bool& skipped) {
    model_.lblAppendedFile.text = Text(Entry::kAppendedFile) + QLatin1Char(':');
    model_.cmdSpecifyFile[1].enabled = true;
    model_.txbFile[1].enabled = true;
    model_.Frame1.visible = true;
    model_.lblAppendedFile.visible = true;
    model_.appendedFileLabelInFront = true;
    model_.txbFile[1].text.clear();

    // Ends only when the output box holds text or the user agrees to skip; an empty
    // strFolderForAppendedFile after the picker brings up the skip question.
    while (model_.txbFile[1].text.isEmpty()) {
        Say(Text(Entry::kHasAppendedFile) + QLatin1Char('\n') + Text(Entry::kChooseFolder), title,
            false);
        logic_.cmdSpecifyFile_Click(1);
        if (!model_.strFolderForAppendedFile.isEmpty()) continue;
        const MsgAnswer answer =
            s_.dialogs.showMessage({Text(Entry::kSkipAppendedFile), title, MsgIcon::None,
                                    MsgButtons::YesNo, MsgAnswer::No});
        if (answer == MsgAnswer::Yes) {
            skipped = true;
            model_.lblAppendedFile.text = Text(Entry::kAppendedNotSaved);
            return Outcome::Done;
        }
    }

    // The name comes from the received file: it never leaves the chosen folder, and the
    // file is written under a temporary name and renamed, so no half file takes its name.
    QString folder = model_.txbFile[1].text;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // Trailing slashes were trimmed first, so "/home/u/" with "a.txt" gives "/home/u/a.txt"; a
    // folder of just "/" keeps its slash.
    const QString path = folder + QLatin1Char('/') + SafeAppendedFileName(FromCodePage(name));
    // A link of that name in the folder is replaced, never followed out of it.
    if (!ReplaceFile(path, content, StagedFile::Links::Replace)) {
        Say(Text(Entry::kCannotWriteAppended) + QLatin1Char(' ') + folder, title);
        model_.lblAppendedFile.text = Text(Entry::kAppendedWriteFailed);
        // Cleared so the box never shows a path where nothing was saved.
        model_.txbFile[1].text.clear();
        return Outcome::Output;
    }
    model_.cmdSpecifyFile[1].visible = false;
    model_.lblAppendedFile.visible = true;
    model_.appendedFileLabelInFront = true;
    model_.txbFile[1].text = path;
    model_.lblAppendedFile.text = Text(Entry::kAppendedSavedAs) + QLatin1Char(':');
    return Outcome::Done;
}
