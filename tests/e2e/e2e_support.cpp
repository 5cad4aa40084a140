/*
 * Builds and drives the end-to-end harness. A Harness holds the real program objects, from the
 * loaded libraries through the window model to MainWindowLogic, and presses the encrypt or decrypt
 * button the way the window would. PipelineTest gives each test a temporary root with work, temp
 * and received folders. It rebuilds the harness for failure rows and checks the window, the
 * temporary-folder permissions and the file journal. Free helpers read, write and compare bytes.
 * SealPackage turns a hand-made package into ciphertext so that malformed input can reach the
 * decrypt pipeline.
 */
#include "e2e_support.h"

#include "key/KeyMaterial.h"
#include "message/MessageDigest.h"
#include "message/MessageFormat.h"
#include "text/TextEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace e2e {

QString FakeLibraryFolder() {
    return QStringLiteral(E2E_FAKE_LIBRARIES);
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
    ::setenv(name, value.constData(), 1);
}

ScopedEnv::~ScopedEnv() {
    ::unsetenv(name_);
}

// Members are built in declaration order, not initializer order, so services and logic, which take
// the other members, must stay declared after them.
Harness::Harness(const QString& tempBase, const LibraryFolders& folders)
    : squeeze(folders.squeeze), tumbler(folders.tumbler), text(utilpack), tempFolder(tempBase),
      random(1u), report(utilpack, text), services{utilpack, squeeze,    digest, tumbler, text,
                                                   dialogs,  tempFolder, random, report,  0},
      logic(model, services) {
    // EXPECT, so a failed load is reported and the harness is still built; gtest's ASSERT cannot
    // be used in a constructor.
    EXPECT_TRUE(text.LoadProgramText(ProgramFolder(), QStringLiteral("slp.dat"), dialogs));
    // English, so the captions and messages the tests compare are the English entries.
    text.SetLanguageIndex(ProgramText::kEnglish);
    // The captions the window sets at start-up.
    model.cmdEncryptMessage.text = entry(Entry::kEncryptButton);
    model.cmdDecryptMessage.text = entry(Entry::kDecryptButton);
    model.optEncrypt.text = entry(Entry::kEncryptOption);
    model.cmdHideShowQuickKey.text = entry(Entry::kHideKey);
    // Both the key and the key box start as kKey; Arrange may later blank model.key alone, leaving
    // the box showing kKey.
    model.key = QString::fromLatin1(kKey);
    model.txbQuickKey.text = model.key;
}

Outcome Harness::encrypt(const QString& message, const QString& appendPath,
                         const QString& outPath) {
    model.encryptMode = true;
    model.txbText.text = message;
    // Box 0 holds the file to append, box 1 the output path.
    model.txbFile[0].text = appendPath;
    model.txbFile[1].text = outPath;
    return logic.cmdEncryptMessage_Click();
}

Outcome Harness::decrypt(const QString& inPath, const std::optional<QString>& folderChoice) {
    model.encryptMode = false;
    model.txbFile[0].text = inPath;
    // Queued before the click, so the answer is already waiting when the pipeline asks for a
    // folder.
    if (folderChoice) dialogs.queueChoice(*folderChoice);
    return logic.cmdDecryptMessage_Click();
}

MessageRequest Harness::lastMessage() const {
    const std::vector<MessageRequest> shown = dialogs.messages();
    // With no message shown yet, a default MessageRequest comes back, so checks on it fail instead
    // of reading past an empty vector.
    return shown.empty() ? MessageRequest{} : shown.back();
}

void PipelineTest::SetUp() {
    // A fatal failure here ends SetUp at once, and gtest then skips the test body.
    ASSERT_TRUE(root.isValid());
    for (const char* folder : {"work", "temp", "received"})
        ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(folder)));
    // Default LibraryFolders point both libraries at the program folder, so each test starts on
    // the real libraries.
    Rebuild(LibraryFolders{});
}

void PipelineTest::Rebuild(const LibraryFolders& folders, const QString& base) {
    // The old harness is destroyed before the new one is built, so the two never exist at once.
    h.reset();
    h = std::make_unique<Harness>(base.isEmpty() ? tempBase() : base, folders);
}

void PipelineTest::Arrange(const PipelineStop& row, std::optional<ScopedEnv>& setting) {
    Rebuild(FoldersFor(row.libraries),
            row.tempBaseMissing ? root.filePath(QStringLiteral("no-such-base")) : QString());
    // Set after Rebuild and held in the caller's optional, so the variable stays set through the
    // caller's run and is unset when that optional is destroyed.
    if (row.engineSetting != nullptr) setting.emplace(row.engineSetting, row.engineValue);
    // Six blanks replace only model.key; the key box keeps showing kKey.
    if (row.blankKey) h->model.key = QStringLiteral("      ");
}

QString PipelineTest::work(const QString& name) const {
    return root.filePath(QStringLiteral("work/") + name);
}

QString PipelineTest::tempBase() const {
    return root.filePath(QStringLiteral("temp"));
}

QString PipelineTest::received() const {
    return root.filePath(QStringLiteral("received"));
}

void PipelineTest::ExpectPrivateTempFolders() const {
    const QStringList folders = QDir(tempBase()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
        struct stat info {};
        // A folder that cannot be stat'ed ends the check at once.
        ASSERT_EQ(::stat(QFile::encodeName(QDir(tempBase()).filePath(name)).constData(), &info), 0);
        // The mask keeps the permission, setuid, setgid and sticky bits and drops the type: mode
        // 040700 gives 0700 and passes, 040755 gives 0755 and fails.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << name.toStdString();
    }
}

void PipelineTest::ExpectWindowReady(Mode mode, const QString& keyBox) const {
    const MainWindowModel& m = h->model;
    EXPECT_EQ(m.txbQuickKey.text, keyBox);
    EXPECT_EQ(m.quickKeyStyle, KeyBoxStyle{});
    EXPECT_EQ(m.cmdEncryptMessage.enabled, mode == Mode::Encrypt);
    EXPECT_EQ(m.cmdDecryptMessage.enabled, mode == Mode::Decrypt);
    EXPECT_TRUE(m.cmdQuit.enabled);
    EXPECT_FALSE(m.cmdViewCiphertext.enabled);
}

QStringList PipelineTest::FilesBelow(const QString& folder) {
    QStringList found;
    // Hidden and System make dot files and special files count too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) found.append(base.relativeFilePath(it.next()));
    // Sorted, so the list does not depend on the order the folder is read in.
    found.sort();
    return found;
}

QByteArray PipelineTest::PackageBody(const QByteArray& text, const QByteArray& name,
                                     const QByteArray& payload) {
    // Counts are zero-padded decimal: text "hi" and name "a.txt" give "00002hi005a.txt" and then
    // the payload; rightJustified does not cut, so a longer count keeps all its digits.
    return QByteArray::number(text.size()).rightJustified(5, '0') + text +
           QByteArray::number(name.size()).rightJustified(3, '0') + name + payload;
}

QByteArray PipelineTest::WithDigest(const QByteArray& body) {
    return body + TextMD5Hex(h->digest, body).toLatin1();
}

QByteArray PipelineTest::SealPackage(const QByteArray& package, const QString& key) {
    // The real libraries, whatever the harness uses.
    Squeeze squeeze;
    Tumbler tumbler;
    // The intermediate files live in root and are removed once the ciphertext has been read back.
    const QString packageFile = root.filePath(QStringLiteral("sealing.pkg"));
    const QString compressed = root.filePath(QStringLiteral("sealing.sq"));
    const QString cipher = root.filePath(QStringLiteral("sealing.enc"));
    WriteBytes(packageFile, package);
    // Each library's buffers are allocated, used and released before the next library starts.
    EXPECT_NE(squeeze.allocateBuffers(), 0);
    EXPECT_EQ(squeeze.compressFile(packageFile, compressed, 0), 0);
    squeeze.releaseBuffers();
    EXPECT_NE(tumbler.allocateBuffers(), 0);
    tumbler.initializeOperation(EngineKeyBytes(key), 1, int(QFileInfo(compressed).size()), 0);
    EXPECT_EQ(tumbler.encryptFile(compressed, cipher), 0);
    tumbler.releaseBuffers();
    const QByteArray ciphertext = ReadBytes(cipher);
    for (const QString& path : {packageFile, compressed, cipher}) QFile::remove(path);
    RandomSequence random(7u);
    // The disguise is made for the ciphertext's length and goes in front of it.
    return MakeZipDisguise(quint32(ciphertext.size()), random) + ciphertext;
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList PipelineTest::UnwipedPlaintext(const std::vector<FileEvent>& events) {
    // Only these endings count as plaintext: "x.dec" matches, "x.decoy" does not.
    static const char* const plaintextEndings[] = {".plt", ".squeeze", ".dec", ".dcr"};
    const auto isPlaintext = [](const std::string& path) {
        for (const char* ending : plaintextEndings) {
            const std::size_t n = std::strlen(ending);
            if (path.size() >= n && path.compare(path.size() - n, n, ending) == 0) return true;
        }
        return false;
    };
    QStringList unwiped;
    // Paths overwritten since their last recorded plaintext removal.
    std::set<std::string> overwritten;
    for (const FileEvent& event : events) {
        if (event.kind == FileEvent::Kind::Overwrite) {
            overwritten.insert(event.path);
            continue;
        }
        if (!isPlaintext(event.path)) continue;
        // What a library removes of its own output is its business; the program's deletions
        // of plaintext with content must come after an overwrite.
        if (event.byProgram && event.size > 0 && overwritten.count(event.path) == 0)
            unwiped.append(QString::fromStdString(event.path));
        // Each plaintext removal clears the path, so a later file of the same name needs its own
        // overwrite; a second 5-byte removal of a.plt after the case above is reported.
        overwritten.erase(event.path);
    }
    return unwiped;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate, so no tail of an earlier, longer file survives.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

::testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected; they differ from offset " << at;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

LibraryFolders FoldersFor(Libraries libraries) {
    LibraryFolders folders;
    if (libraries == Libraries::FakeSqueeze) folders.squeeze = FakeLibraryFolder();
    if (libraries == Libraries::FakeTumbler) folders.tumbler = FakeLibraryFolder();
    return folders;
}

} // namespace e2e
