// Every way a decryption stops: the message the user sees (text, icon, title, button) and what
// is left. A stop never puts part of a message into the textbox or the chosen folder, never
// leaves plaintext in the temporary folder, and malformed input is refused, never trusted.
#include "e2e_support.h"
#include "message/MessageFormat.h"
#include "text/TextEntries.h"

#include <QDir>
#include <cerrno>
#include <functional>
#include <gmock/gmock.h>

using namespace e2e;
using ::testing::IsEmpty;

namespace {

const QByteArray kText("The shipment arrives on Tuesday.");
const QByteArray kContent("A file that travels with the message.\n");

// "entry folder:" and the failure on the next line: a problem with a file.
QString Problem(const Harness& h, Entry entry, const QString& folder, const QString& failure) {
    return h.entry(entry) + QLatin1Char(' ') + folder + QStringLiteral(":\n") + failure;
}

const PipelineStop kDecryptStops[] = {
    {.name = "EngineBuffersNotReady",
     .libraries = Libraries::FakeTumbler,
     .engineSetting = "SEALPOST_E2E_ALLOCATE",
     .engineValue = "0",
     .message = [](const Harness& h, const QString&) { return h.entry(Entry::kNoEngineDecrypt); },
     .outcome = Outcome::Engine},
    {.name = "NoNameForTheCiphertextFile",
     .tempBaseMissing = true,
     .message = [](const Harness& h, const QString&) { return h.entry(Entry::kCannotReadInput); }},
    // The received file itself is named, with the reason, not the temporary folder.
    {.name = "ReceivedFileUnreadable",
     .input = Input::Missing,
     .message =
         [](const Harness& h, const QString&) {
             return Problem(h, Entry::kReceivedFileUnreadable, h.model.txbFile[0].text,
                            ErrorText(ENOENT));
         },
     .outcome = Outcome::Input},
    {.name = "CiphertextFileNotWritten",
     .fault = FaultPlan{Op::Write, ".lop", ENOSPC},
     .message =
         [](const Harness& h, const QString& temp) {
             return Problem(h, Entry::kCannotWriteFile, temp, ErrorText(ENOSPC));
         }},
    {.name = "NothingAfterThePrefix",
     .input = Input::PrefixOnly,
     .message =
         [](const Harness& h, const QString& temp) {
             return Problem(h, Entry::kCannotWriteFile, temp, QStringLiteral("Nothing to write."));
         },
     .outcome = Outcome::Input},
    {.name = "NoNameForTheDecryptedFile",
     .fault = FaultPlan{Op::Lstat, ".dec", EACCES},
     .message = [](const Harness& h, const QString&) { return h.entry(Entry::kNoTempName); }},
    {.name = "NoEngineKey",
     .blankKey = true,
     .message = [](const Harness& h, const QString&) { return h.entry(Entry::kNoKeySpecified); },
     .outcome = Outcome::Key,
     .icon = MsgIcon::None,
     .titleEntry = Entry::kDecryptTitle},
    {.name = "ExpansionNotReady",
     .libraries = Libraries::FakeSqueeze,
     .message = [](const Harness& h, const QString&) { return h.entry(Entry::kNoCompressDecrypt); },
     .outcome = Outcome::Engine},
    {.name = "NoNameForThePackageFile",
     .fault = FaultPlan{Op::Lstat, ".dcr", EACCES},
     .message = [](const Harness& h, const QString&) { return h.entry(Entry::kNoSecondTempName); }},
    // The expansion's own reason for a full temporary folder reaches the user, with the folder.
    {.name = "PackageFileNotWritten",
     .fault = FaultPlan{Op::Write, ".dcr", ENOSPC},
     .message =
         [](const Harness& h, const QString& temp) {
             return h.entry(Entry::kNotDecrypted) + QLatin1Char('\n') +
                    h.entry(Entry::kCannotWriteDecrypted) + QLatin1Char('\n') +
                    Problem(h, Entry::kCannotWriteTemp, temp, ErrorText(ENOSPC));
         }},
    {.name = "PackageFileUnreadable",
     .fault = FaultPlan{Op::Read, ".dcr", EIO},
     .message =
         [](const Harness& h, const QString& temp) {
             return Problem(h, Entry::kCannotReadPackage, temp, ErrorText(EIO));
         }},
};

class DecryptTest : public PipelineTest {
  protected:
    QString input() const { return work(QStringLiteral("received.zip")); }

    // A received message with an appended file, under the harness's key.
    void WriteMessage() {
        WriteBytes(input(), SealPackage(WithDigest(PackageBody(kText, "notes.txt", kContent))));
    }

    // Nothing of the message reached the user, and no plaintext stayed behind.
    void ExpectNothingUnpacked(const Journal& journal) const {
        EXPECT_TRUE(h->model.txbText.text.isEmpty());
        EXPECT_THAT(FilesBelow(received()), IsEmpty());
        EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
        EXPECT_THAT(UnwipedPlaintext(journal.events()), IsEmpty());
    }

    // Message text, icon, title and button of the only message box shown.
    void ExpectOnlyMessage(const QString& text, MsgIcon icon = MsgIcon::Exclamation,
                           Entry titleEntry = Entry::kDecryptButton) const {
        ASSERT_EQ(h->dialogs.messages().size(), 1u) << h->lastMessage().text.toStdString();
        const MessageRequest shown = h->lastMessage();
        EXPECT_EQ(shown.text, text);
        EXPECT_EQ(shown.icon, icon);
        EXPECT_EQ(shown.buttons, MsgButtons::Ok);
        EXPECT_EQ(shown.title, h->entry(titleEntry));
    }
};

class DecryptStops : public DecryptTest, public ::testing::WithParamInterface<PipelineStop> {};

} // namespace

TEST_P(DecryptStops, ReportAndUnpackNothing) {
    const PipelineStop& row = GetParam();
    WriteMessage();
    if (row.input == Input::Missing) QFile::remove(input());
    if (row.input == Input::PrefixOnly) {
        const QByteArray file = ReadBytes(input());
        WriteBytes(input(), file.left(static_cast<unsigned char>(file[11])));
    }
    std::optional<ScopedEnv> setting;
    Arrange(row, setting);
    const QString keyBox = h->model.txbQuickKey.text;

    Journal journal;
    std::optional<Fault> fault;
    if (row.fault) fault.emplace(row.fault->op, row.fault->pathPart, row.fault->error);
    const Outcome outcome = h->decrypt(input());
    if (fault) {
        EXPECT_GT(fault->hits(), 0) << "the fault was never met";
    }
    fault.reset();

    EXPECT_EQ(outcome, row.outcome);
    QString temp = h->tempFolder.path();
    while (temp.endsWith(QLatin1Char('/'))) temp.chop(1);
    ExpectOnlyMessage(row.message(*h, temp), row.icon,
                      row.titleEntry.value_or(Entry::kDecryptButton));
    ExpectNothingUnpacked(journal);
    ExpectPrivateTempFolders();
    EXPECT_FALSE(h->model.Frame1.visible);

    ExpectWindowReady(Mode::Decrypt, keyBox);
}

INSTANTIATE_TEST_SUITE_P(EveryStop, DecryptStops, ::testing::ValuesIn(kDecryptStops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecryptTest, RefusedBeforeAnythingIsRead) {
    struct Case {
        const char* what;
        QString key;
        QString input;
        Entry entry;
        Entry titleEntry;
        Outcome outcome;
    };
    const Case cases[] = {
        {"no key", QString(), input(), Entry::kNoKeySpecified, Entry::kDecryptTitle, Outcome::Key},
        {"no input file", QString::fromLatin1(Harness::kKey), QString(), Entry::kNoInputFile,
         Entry::kDecryptButton, Outcome::Usage},
    };
    WriteMessage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rebuild(LibraryFolders{});
        h->model.key = c.key;
        Journal journal;
        EXPECT_EQ(h->decrypt(c.input), c.outcome);
        ExpectOnlyMessage(h->entry(c.entry), MsgIcon::None, c.titleEntry);
        ExpectNothingUnpacked(journal);
        EXPECT_TRUE(QDir(tempBase()).isEmpty()) << "not even a temporary folder";
    }
}

// The engine's result codes and the line under entry 148. The stand-in engine leaves what it
// wrote in place, like an engine that keeps partial output: it must not outlast the run.
TEST_F(DecryptTest, EngineResultCodes) {
    struct Case {
        int code;
        QList<Entry> lines;
        Outcome outcome;
        // A failed write of the decrypted data also names the temporary folder and the reason.
        int writeError = 0;
    };
    const Case cases[] = {
        {-3, {Entry::kCannotReadReceived}, Outcome::Input},
        {-4, {Entry::kCannotReadReceived}, Outcome::Input},
        {-6, {Entry::kCannotReadReceived}, Outcome::Input},
        {-5, {Entry::kCannotWriteDecrypted}, Outcome::Output, EIO},
        {-7, {Entry::kCannotWriteDecrypted}, Outcome::Output, EIO},
        {-9, {Entry::kCannotWriteDecrypted}, Outcome::Output, ENOSPC},
        {-8, {Entry::kWrongKey, Entry::kCheckKey}, Outcome::Key},
        {-16, {Entry::kDamaged}, Outcome::Input},
        {-17, {Entry::kDamaged}, Outcome::Input},
        // Bad lengths and bad blocks are what a wrong key gives as often as damage does.
        {-18, {Entry::kWrongKey, Entry::kCheckKey}, Outcome::Key},
        {-21, {Entry::kWrongKey, Entry::kCheckKey}, Outcome::Key},
        {-29, {Entry::kWrongKey, Entry::kCheckKey}, Outcome::Key},
        {-100, {Entry::kDamaged}, Outcome::Input},
    };
    WriteMessage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Rebuild(LibraryFolders{.tumbler = FakeLibraryFolder()});
        const ScopedEnv result("SEALPOST_E2E_RESULT", QByteArray::number(c.code));
        Journal journal;
        EXPECT_EQ(h->decrypt(input()), c.outcome);
        QString text = h->entry(Entry::kNotDecrypted);
        for (const Entry line : c.lines) text += QLatin1Char('\n') + h->entry(line);
        if (c.writeError != 0)
            text += QLatin1Char('\n') + Problem(*h, Entry::kCannotWriteTemp,
                                                QDir::cleanPath(h->tempFolder.path()),
                                                ErrorText(c.writeError));
        ExpectOnlyMessage(text);
        ExpectNothingUnpacked(journal);
        EXPECT_FALSE(h->model.Frame1.visible);
    }
}

// Input that is not a message of this program, or is damaged in a way that the engine and the
// expansion let through, is refused with entry 411 and never read beyond its end.
TEST_F(DecryptTest, MalformedInputIsRefused) {
    const QByteArray filler(60, 'x');
    const QByteArray wrongDigest(32, '0');
    struct Case {
        const char* what;
        std::function<QByteArray()> file;
        bool digestQuestion = false; // the user is asked, and goes on
    };
    const Case cases[] = {
        {"shorter than 12 bytes", [] { return QByteArray("PK\x03\x04\x14\x00zz", 8); }},
        {"larger than any message", [] { return QByteArray(kLargestOutputFileBytes + 1, 'P'); }},
        {"prefix length past the end",
         [] {
             return QByteArray("PK\x03\x04\x14\x00\x02\x00\x08\x00\x01\x3C"
                               "abcdefgh",
                               20);
         }},
        {"package shorter than its digest and counts",
         [this] { return SealPackage("00002hi000"); }},
        {"text count not digits",
         [&] { return SealPackage(WithDigest("00x05hello000" + filler)); }},
        {"text count past the end",
         [&] { return SealPackage(WithDigest("99999hello000" + filler)); }},
        {"name count past the end", [&] { return SealPackage(WithDigest("00005hello999abc")); }},
        {"name count not digits, the user unpacking despite the digest",
         [&] { return SealPackage("00005hello-1a" + filler + wrongDigest); }, true},
        {"text count past the end, the user unpacking despite the digest",
         [&] { return SealPackage("99999hello000" + filler + wrongDigest); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(input(), c.file());
        Rebuild(LibraryFolders{});
        if (c.digestQuestion) h->dialogs.queueAnswer(MsgAnswer::Yes);
        Journal journal;
        EXPECT_EQ(h->decrypt(input()), Outcome::Input);
        EXPECT_EQ(h->dialogs.messages().size(), c.digestQuestion ? 2u : 1u);
        EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kNotAMessage));
        EXPECT_EQ(h->lastMessage().icon, MsgIcon::Exclamation);
        EXPECT_EQ(h->lastMessage().title, h->entry(Entry::kDecryptButton));
        ExpectNothingUnpacked(journal);
    }
}

// The appended file cannot be written: the text is there, the folder holds no part of the file
// and an earlier file of that name is untouched.
TEST_F(DecryptTest, AppendedFileNotWritten) {
    WriteMessage();
    const QString missingFolder = root.filePath(QStringLiteral("vanished"));
    struct Case {
        const char* what;
        QString folder;
        bool fault;
        int reason; // the system's error, shown with the folder
    };
    const Case cases[] = {
        {"folder gone", missingFolder, false, ENOENT},
        {"disk full", received(), true, ENOSPC},
    };
    const QByteArray earlier("an earlier notes.txt");
    WriteBytes(received() + QStringLiteral("/notes.txt"), earlier);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rebuild(LibraryFolders{});
        std::optional<Fault> fault;
        if (c.fault) fault.emplace(Op::Write, QFile::encodeName(received()).toStdString(), ENOSPC);
        EXPECT_EQ(h->decrypt(input(), c.folder), Outcome::Output);
        fault.reset();

        EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kCannotWriteAppended) + QLatin1Char(' ') +
                                             c.folder + QStringLiteral(":\n") +
                                             ErrorText(c.reason));
        EXPECT_EQ(h->lastMessage().icon, MsgIcon::Exclamation);
        EXPECT_EQ(h->lastMessage().title, h->entry(Entry::kDecryptButton));
        EXPECT_EQ(h->model.txbText.text, QString::fromLatin1(kText));
        EXPECT_EQ(h->model.lblAppendedFile.text, h->entry(Entry::kAppendedWriteFailed));
        EXPECT_TRUE(h->model.txbFile[1].text.isEmpty());
        EXPECT_EQ(FilesBelow(received()), QStringList{QStringLiteral("notes.txt")});
        EXPECT_EQ(ReadBytes(received() + QStringLiteral("/notes.txt")), earlier);
        EXPECT_FALSE(QFileInfo::exists(missingFolder));
        EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
    }
}

TEST_F(DecryptTest, NoFolderChosenAsksAgainUntilTheUserSkipsTheFile) {
    WriteMessage();
    h->dialogs.queueChoice(QString());      // cancelled
    h->dialogs.queueAnswer(MsgAnswer::No);  // do not skip: ask again
    h->dialogs.queueChoice(QString());      // cancelled again
    h->dialogs.queueAnswer(MsgAnswer::Yes); // skip the file
    EXPECT_EQ(h->decrypt(input()), Outcome::Done);

    const QString chooseFolder =
        h->entry(Entry::kHasAppendedFile) + QLatin1Char('\n') + h->entry(Entry::kChooseFolder);
    const QString skip = h->entry(Entry::kSkipAppendedFile);
    EXPECT_EQ(h->dialogs.messageTexts(),
              (QStringList{chooseFolder, skip, chooseFolder, skip, h->lastMessage().text}));
    EXPECT_TRUE(h->lastMessage().text.startsWith(h->entry(Entry::kDecrypted) + QLatin1Char(' ') +
                                                 h->entry(Entry::kFileSkipped) +
                                                 QStringLiteral("\n\n")));
    EXPECT_EQ(h->model.txbText.text, QString::fromLatin1(kText));
    EXPECT_EQ(h->model.lblAppendedFile.text, h->entry(Entry::kAppendedNotSaved));
    EXPECT_TRUE(h->model.Frame1.visible);
    EXPECT_TRUE(h->model.cmdSpecifyFile[1].enabled);
    EXPECT_THAT(FilesBelow(received()), IsEmpty());
    EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
}

TEST_F(DecryptTest, ExistingFileIsKeptAndATrailingSlashIsNotDoubled) {
    WriteMessage();
    WriteBytes(received() + QStringLiteral("/notes.txt"), "an older, longer version of the notes");
    EXPECT_EQ(h->decrypt(input(), received() + QStringLiteral("//")), Outcome::Done);
    EXPECT_EQ(ReadBytes(received() + QStringLiteral("/notes.txt")),
              "an older, longer version of the notes");
    EXPECT_EQ(ReadBytes(received() + QStringLiteral("/notes (2).txt")), kContent);
    EXPECT_EQ(h->model.txbFile[1].text, received() + QStringLiteral("/notes (2).txt"));
    EXPECT_EQ(FilesBelow(received()),
              (QStringList{QStringLiteral("notes (2).txt"), QStringLiteral("notes.txt")}));
}

// A name that would steer a terminal or show itself in another order reaches neither the disk
// nor the window as the sender wrote it.
TEST_F(DecryptTest, ReceivedNamesAreSavedWithoutControlOrBidiCharacters) {
    const struct {
        const char* what;
        QByteArray name;
        QString saved;
    } cases[] = {
        {"right-to-left override",
         "invoice\xE2\x80\xAE"
         "fdp.sh",
         "invoice_fdp.sh"},
        {"C1 CSI and NEL",
         "red\xC2\x9B"
         "31m\xC2\x85.txt",
         "red_31m_.txt"},
        {"line separator and ESC",
         "a\xE2\x80\xA8"
         "b\x1B]0;t\x07.txt",
         "a_b_]0;t_.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rebuild(LibraryFolders{});
        WriteBytes(input(), SealPackage(WithDigest(PackageBody(kText, c.name, kContent))));
        ASSERT_EQ(h->decrypt(input(), received()), Outcome::Done);
        EXPECT_EQ(FilesBelow(received()), QStringList{c.saved});
        EXPECT_EQ(h->model.txbFile[1].text, received() + QLatin1Char('/') + c.saved);
        QFile::remove(received() + QLatin1Char('/') + c.saved);
    }
}

// Names are cut to the file system's limit (255 bytes here), the number of a second copy
// counted in, on a character boundary and with the extension kept.
TEST_F(DecryptTest, LongReceivedNamesAreShortenedToTheFileSystemLimit) {
    const QByteArray longest = QByteArray(251, 'a') + ".pdf";
    const QByteArray accented = QString(200, QChar(0xE9)).toUtf8() + ".txt"; // 404 bytes
    const struct {
        const char* what;
        QByteArray name;
        QStringList saved; // after the first and the second decryption
    } cases[] = {
        {"at the limit",
         longest,
         {QString::fromLatin1(longest),
          QString(247, QLatin1Char('a')) + QStringLiteral(" (2).pdf")}},
        {"two bytes a character",
         accented,
         {QString(125, QChar(0xE9)) + QStringLiteral(".txt"),
          QString(123, QChar(0xE9)) + QStringLiteral(" (2).txt")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(input(), SealPackage(WithDigest(PackageBody(kText, c.name, kContent))));
        for (const QString& saved : c.saved) {
            Rebuild(LibraryFolders{});
            ASSERT_EQ(h->decrypt(input(), received()), Outcome::Done)
                << h->lastMessage().text.toStdString();
            EXPECT_EQ(h->model.txbFile[1].text, received() + QLatin1Char('/') + saved);
            EXPECT_EQ(ReadBytes(received() + QLatin1Char('/') + saved), kContent);
        }
        for (const QString& saved : c.saved) QFile::remove(received() + QLatin1Char('/') + saved);
    }
}
