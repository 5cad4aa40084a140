// Every way an encryption stops: the message the user sees (text, icon, title, button) and what
// is left on disk. A stop never costs an earlier output file, never leaves part of a new one,
// and never leaves plaintext in the temporary folder.
#include "e2e_support.h"
#include "files/FileIo.h"
#include "text/TextEntries.h"
#include "window/MainWindowLogic.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gmock/gmock.h>
#include <sys/stat.h>

using namespace e2e;
using ::testing::IsEmpty;

namespace {

const QString kMessage = QStringLiteral("Meet at the usual place at six.");

QString Plain(const Harness& h, Entry entry) {
    return h.entry(entry);
}

const PipelineStop kEncryptStops[] = {
    // Refused in the words the file choice would have used.
    {.name = "AppendedFileUnreadable",
     .unreadableFile = true,
     .message =
         [](const Harness& h, const QString& folder) {
             return folder + QStringLiteral("/gone.bin\n") + ErrorText(ENOENT) + QLatin1Char('\n') +
                    h.entry(Entry::kFileNotRead);
         },
     .outcome = Outcome::Input,
     .titleEntry = Entry::kFileNotUsableTitle},
    {.name = "NoNameForThePackageFile",
     .tempBaseMissing = true,
     .message = [](const Harness& h, const QString&) { return Plain(h, Entry::kNoTempName); }},
    // A full temporary folder is named as what is full, not the output's folder.
    {.name = "PackageFileNotWritten",
     .fault = FaultPlan{Op::Write, ".plt", ENOSPC},
     .message =
         [](const Harness& h, const QString&) {
             return h.entry(Entry::kCannotWriteTemp) + QLatin1Char(' ') +
                    QDir::cleanPath(h.tempFolder.path()) + QStringLiteral(":\n") +
                    ErrorText(ENOSPC);
         }},
    {.name = "NoNameForTheCompressedFile",
     .fault = FaultPlan{Op::Lstat, ".squeeze", EACCES},
     .message = [](const Harness& h,
                   const QString&) { return Plain(h, Entry::kNoSecondTempName); }},
    // The compression library's own reason for a full temporary folder reaches the user.
    {.name = "CompressedFileNotWritten",
     .fault = FaultPlan{Op::Write, ".squeeze", ENOSPC},
     .message =
         [](const Harness& h, const QString&) {
             return h.entry(Entry::kCannotWriteTemp) + QLatin1Char(' ') +
                    QDir::cleanPath(h.tempFolder.path()) + QStringLiteral(":\n") +
                    ErrorText(ENOSPC);
         }},
    {.name = "CompressionNotReady",
     .libraries = Libraries::FakeSqueeze,
     .message = [](const Harness& h,
                   const QString&) { return Plain(h, Entry::kNoCompressEncrypt); },
     .outcome = Outcome::Engine},
    {.name = "EngineBuffersNotReady",
     .libraries = Libraries::FakeTumbler,
     .engineSetting = "SEALPOST_E2E_ALLOCATE",
     .engineValue = "0",
     .message = [](const Harness& h, const QString&) { return Plain(h, Entry::kNoEngineEncrypt); },
     .outcome = Outcome::Engine},
    {.name = "NoEngineKey",
     .blankKey = true,
     .message = [](const Harness& h, const QString&) { return Plain(h, Entry::kNoKeySpecified); },
     .outcome = Outcome::Key,
     .icon = MsgIcon::None,
     .titleEntry = Entry::kEncryptTitle},
    // The engine could not write the output: the folder and the reason, an output failure.
    {.name = "EngineFailsAfterWritingPartOfTheOutput",
     .libraries = Libraries::FakeTumbler,
     .engineSetting = "SEALPOST_E2E_RESULT",
     .engineValue = "-7",
     .message =
         [](const Harness& h, const QString& folder) {
             return h.entry(Entry::kCannotWriteFile) + QLatin1Char(' ') + folder +
                    QStringLiteral(":\n") + ErrorText(EIO);
         }},
    {.name = "EngineFindsTheOutputDiskFull",
     .libraries = Libraries::FakeTumbler,
     .engineSetting = "SEALPOST_E2E_RESULT",
     .engineValue = "-9",
     .message =
         [](const Harness& h, const QString& folder) {
             return h.entry(Entry::kCannotWriteFile) + QLatin1Char(' ') + folder +
                    QStringLiteral(":\n") + ErrorText(ENOSPC);
         }},
    {.name = "EngineFailsOtherwise",
     .libraries = Libraries::FakeTumbler,
     .engineSetting = "SEALPOST_E2E_RESULT",
     .engineValue = "-8",
     .message = [](const Harness& h, const QString&) { return Plain(h, Entry::kEncryptionFailed); },
     .outcome = Outcome::Engine},
    {.name = "OutputNotReadBack",
     .fault = FaultPlan{Op::Read, ".sealpost-", EIO},
     .message =
         [](const Harness& h, const QString&) {
             return ErrorText(EIO) + QLatin1Char('\n') + h.entry(Entry::kFileNotRead);
         }},
    {.name = "OutputNotRewritten",
     .fault = FaultPlan{Op::Write, ".sealpost-", ENOSPC},
     .message =
         [](const Harness& h, const QString& folder) {
             return h.entry(Entry::kCannotWriteFile) + QLatin1Char(' ') + folder +
                    QStringLiteral(":\n") + ErrorText(ENOSPC);
         }},
    {.name = "OutputNotPutInPlace",
     .fault = FaultPlan{Op::Rename, ".sealpost-", EIO},
     .message =
         [](const Harness& h, const QString& folder) {
             return h.entry(Entry::kCannotWriteFile) + QLatin1Char(' ') + folder +
                    QStringLiteral(":\n") + ErrorText(EIO);
         }},
};

class EncryptStops : public PipelineTest, public ::testing::WithParamInterface<PipelineStop> {};

class EncryptRefusal : public PipelineTest {
  protected:
    QString out() const { return work(QStringLiteral("out.zip")); }

    // Nothing written anywhere: the work folder holds just workFiles, no temporary files.
    void ExpectNothingWritten(const QStringList& workFiles = {}) const {
        EXPECT_EQ(FilesBelow(work(QString())), workFiles);
        EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
    }
};

} // namespace

TEST_P(EncryptStops, ReportAndKeepTheEarlierOutput) {
    const PipelineStop& row = GetParam();
    std::optional<ScopedEnv> setting;
    Arrange(row, setting);

    const QString out = work(QStringLiteral("out.zip"));
    const QByteArray earlier("an earlier output file, which must survive any failure");
    WriteBytes(out, earlier);
    const QString appended = row.unreadableFile ? work(QStringLiteral("gone.bin")) : QString();
    h->dialogs.queueAnswer(MsgAnswer::Yes); // replace the existing output file
    if (appended.isEmpty()) h->dialogs.queueAnswer(MsgAnswer::No); // no file to append
    const QString keyBox = h->model.txbQuickKey.text;

    Journal journal;
    std::optional<Fault> fault;
    if (row.fault) fault.emplace(row.fault->op, row.fault->pathPart, row.fault->error);
    const Outcome outcome = h->encrypt(kMessage, appended, out);
    if (fault) {
        EXPECT_GT(fault->hits(), 0) << "the fault was never met";
    }
    fault.reset();

    // The report.
    EXPECT_EQ(outcome, row.outcome);
    const MessageRequest shown = h->lastMessage();
    EXPECT_EQ(shown.text, row.message(*h, root.filePath(QStringLiteral("work"))));
    EXPECT_EQ(shown.icon, row.icon);
    EXPECT_EQ(shown.buttons, MsgButtons::Ok);
    EXPECT_EQ(shown.title, h->entry(row.titleEntry.value_or(Entry::kEncryptButton)));

    // Nothing lost, nothing half-written, no plaintext left behind.
    EXPECT_TRUE(SameBytes(ReadBytes(out), earlier));
    EXPECT_EQ(FilesBelow(work(QString())), QStringList{QStringLiteral("out.zip")});
    EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
    EXPECT_THAT(UnwipedPlaintext(journal.events()), IsEmpty());
    ExpectPrivateTempFolders();

    // The window is as it was before the click, apart from the disabled decrypt button.
    EXPECT_EQ(h->model.txbText.text, kMessage);
    ExpectWindowReady(Mode::Encrypt, keyBox);
}

INSTANTIATE_TEST_SUITE_P(EveryStop, EncryptStops, ::testing::ValuesIn(kEncryptStops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncryptRefusal, EngineFailureLeavesNoOutputWhereThereWasNone) {
    Rebuild(LibraryFolders{.tumbler = FakeLibraryFolder()});
    const ScopedEnv failing("SEALPOST_E2E_RESULT", "-9");
    h->dialogs.queueAnswer(MsgAnswer::No);
    EXPECT_EQ(h->encrypt(kMessage, QString(), out()), Outcome::Output);
    EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kCannotWriteFile) + QLatin1Char(' ') +
                                         QFileInfo(out()).absolutePath() + QStringLiteral(":\n") +
                                         ErrorText(ENOSPC));
    ExpectNothingWritten();
}

TEST_F(EncryptRefusal, OutputFolderThatDoesNotExist) {
    const QString folder = root.filePath(QStringLiteral("no-such-folder"));
    h->dialogs.queueAnswer(MsgAnswer::No);
    EXPECT_EQ(h->encrypt(kMessage, QString(), folder + QStringLiteral("/out.zip")),
              Outcome::Output);
    EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kCannotWriteFile) + QLatin1Char(' ') + folder +
                                         QStringLiteral(":\n") + ErrorText(ENOENT));
    EXPECT_EQ(h->lastMessage().icon, MsgIcon::Exclamation);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
}

TEST_F(EncryptRefusal, NoKey) {
    h->model.key.clear();
    EXPECT_EQ(h->encrypt(kMessage, QString(), out()), Outcome::Key);
    ASSERT_EQ(h->dialogs.messages().size(), 1u);
    EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kNoKeySpecified));
    EXPECT_EQ(h->lastMessage().title, h->entry(Entry::kEncryptTitle));
    EXPECT_EQ(h->lastMessage().icon, MsgIcon::None);
    ExpectNothingWritten();
}

TEST_F(EncryptRefusal, HiddenKeyIsShownInsteadOfEncrypting) {
    h->model.cmdHideShowQuickKey.text = h->entry(Entry::kShowKey);
    h->model.quickKeyHidden = true;
    h->model.txbQuickKey.text.clear();
    h->dialogs.queueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(h->encrypt(kMessage, QString(), out()), Outcome::Declined);

    ASSERT_EQ(h->dialogs.messages().size(), 1u);
    EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kKeyIsHidden) + QLatin1Char('\n') +
                                         h->entry(Entry::kShowKeyQuestion));
    EXPECT_EQ(h->lastMessage().title, h->entry(Entry::kHiddenKeyTitle));
    EXPECT_EQ(h->lastMessage().buttons, MsgButtons::YesNo);
    EXPECT_EQ(h->model.cmdHideShowQuickKey.text, h->entry(Entry::kHideKey));
    EXPECT_EQ(h->model.txbQuickKey.text, h->model.key);
    ExpectNothingWritten();
}

TEST_F(EncryptRefusal, ExistingOutputKeptWhenTheUserDeclines) {
    WriteBytes(out(), "keep me");
    h->dialogs.queueAnswer(MsgAnswer::No);
    EXPECT_EQ(h->encrypt(kMessage, QString(), out()), Outcome::Declined);
    ASSERT_EQ(h->dialogs.messages().size(), 1u);
    EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kOverwriteOutput));
    EXPECT_EQ(h->lastMessage().title, h->entry(Entry::kOverwriteOutputTitle));
    EXPECT_EQ(h->lastMessage().buttons, MsgButtons::YesNo);
    EXPECT_EQ(ReadBytes(out()), QByteArray("keep me"));
    ExpectNothingWritten({QStringLiteral("out.zip")});
}

TEST_F(EncryptRefusal, BlankTextAndMissingOutputPath) {
    struct Case {
        QString text;
        QString output;
        Entry entry;
        QString textAfter;
    };
    const Case cases[] = {
        {QStringLiteral("     "), out(), Entry::kNoTextToEncrypt, QString()},
        {QStringLiteral("  hello  "), QString(), Entry::kNoOutputFile, QStringLiteral("hello")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        h->dialogs.clearCalls();
        EXPECT_EQ(h->encrypt(c.text, QString(), c.output), Outcome::Usage);
        ASSERT_EQ(h->dialogs.messages().size(), 1u);
        EXPECT_EQ(h->lastMessage().text, h->entry(c.entry));
        EXPECT_EQ(h->lastMessage().icon, MsgIcon::None);
        EXPECT_EQ(h->lastMessage().title, h->entry(Entry::kEncryptButton));
        EXPECT_EQ(h->model.txbText.text, c.textAfter);
        ExpectNothingWritten();
    }
}

// The package counts text bytes in five digits: a longer text is refused before anything is
// written, whatever its length in characters.
TEST_F(EncryptRefusal, TextLongerThanTheCountFieldHolds) {
    struct Case {
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {QString(99999, QLatin1Char('a')), true},
        // The limit is applied once the blanks at both ends are gone.
        {QStringLiteral("    ") + QString(99999, QLatin1Char('a')) + QStringLiteral("    "), true},
        {QString(100000, QLatin1Char('a')), false},
        {QString(50000, QChar(0x03BB)), false}, // 50,000 characters, 100,000 bytes in UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        QFile::remove(out());
        h->dialogs.clearCalls();
        if (c.accepted) h->dialogs.queueAnswer(MsgAnswer::No);
        const Outcome outcome = h->encrypt(c.text, QString(), out());
        if (c.accepted) {
            EXPECT_EQ(outcome, Outcome::Done) << h->lastMessage().text.toStdString();
            continue;
        }
        EXPECT_EQ(outcome, Outcome::Input);
        ASSERT_EQ(h->dialogs.messages().size(), 1u);
        EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kTextTooLong));
        EXPECT_EQ(h->lastMessage().icon, MsgIcon::Exclamation);
        EXPECT_EQ(h->lastMessage().title, h->entry(Entry::kEncryptButton));
        ExpectNothingWritten();
        EXPECT_TRUE(QDir(tempBase()).isEmpty()) << "not even a temporary folder";
    }
}

// Only a regular file can be sent: anything else is refused for what it is, whether it is
// chosen in the file dialog or already stands in the box, and a pipe never blocks the run.
TEST_F(EncryptRefusal, FileToAppendThatIsNoRegularFile) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(work(QStringLiteral("pipe"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(work(QStringLiteral("folder"))));
    const struct {
        const char* name;
        int error;
    } cases[] = {{"absent", ENOENT}, {"folder", EISDIR}, {"pipe", EPERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = work(QString::fromLatin1(c.name));
        const QString refusal =
            ErrorText(c.error) + QLatin1Char('\n') + h->entry(Entry::kFileNotRead);

        h->model.encryptMode = true;
        h->model.txbFile[0].text.clear();
        h->dialogs.queueChoice(path);
        h->logic.cmdSpecifyFile_Click(0);
        EXPECT_EQ(h->lastMessage().text, path + QLatin1Char('\n') + refusal);
        EXPECT_TRUE(h->model.txbFile[0].text.isEmpty());

        const MessageRequest chosen = h->lastMessage();
        EXPECT_EQ(h->encrypt(kMessage, path, out()), Outcome::Input);
        EXPECT_EQ(h->lastMessage().text, chosen.text);
        EXPECT_EQ(h->lastMessage().title, chosen.title);
        ExpectNothingWritten({QStringLiteral("pipe")});
    }
}

// An output that exists and is not a file (a device, a FIFO, a folder, a link to nothing) is
// never replaced: the window says so and leaves it as it was.
TEST_F(EncryptRefusal, AnOutputThatIsNotARegularFileIsLeftAlone) {
    const QString fifo = work(QStringLiteral("pipe.zip"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = work(QStringLiteral("folder.zip"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString dangling = work(QStringLiteral("dangling.zip"));
    ASSERT_TRUE(QFile::link(work(QStringLiteral("nowhere")), dangling));
    for (const QString& output : {fifo, folder, dangling}) {
        SCOPED_TRACE(output.toStdString());
        h->dialogs.clearCalls();
        // Replacing is asked about for what passes for a file; then no file is appended.
        if (output == fifo) h->dialogs.queueAnswer(MsgAnswer::Yes);
        h->dialogs.queueAnswer(MsgAnswer::No);
        EXPECT_EQ(h->encrypt(kMessage, QString(), output), Outcome::Output);
        EXPECT_TRUE(h->lastMessage().text.startsWith(h->entry(Entry::kCannotWriteFile)))
            << h->lastMessage().text.toStdString();
        EXPECT_TRUE(h->lastMessage().text.contains(QStringLiteral("not a regular file")));
    }
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    // Nothing was written beside them either.
    EXPECT_EQ(FilesBelow(work(QString())),
              (QStringList{QStringLiteral("dangling.zip"), QStringLiteral("pipe.zip")}));
}

// The file to append may change between its choice and Encrypt: the choice's checks are made
// again on the bytes read, with the choice's own refusal, and a file the receiver would refuse
// never becomes a message reported as sent.
TEST_F(EncryptRefusal, FileToAppendIsCheckedAgainOnTheBytesRead) {
    struct Case {
        const char* name;
        qint64 chosenSize;
        qint64 sentSize; // -1: a folder stands in its place by then
        bool accepted;
    };
    const Case cases[] = {
        {"the largest file", MaxAppendedFileBytes, MaxAppendedFileBytes, true},
        {"grown by one byte", MaxAppendedFileBytes, MaxAppendedFileBytes + 1, false},
        {"grown from 300 KB to 3 MB", 300 * 1024, 3 * 1024 * 1024, false},
        {"emptied", 300 * 1024, 0, false},
        {"replaced by a folder", 1000, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = work(QStringLiteral("append.bin"));
        QDir(path).removeRecursively();
        QFile::remove(path);
        QFile::remove(out());
        WriteBytes(path, QByteArray(c.chosenSize, 'a'));
        h->model.encryptMode = true;
        h->model.txbFile[0].text.clear();
        h->dialogs.clearCalls();
        h->dialogs.queueChoice(path);
        h->logic.cmdSpecifyFile_Click(0);
        ASSERT_EQ(h->model.txbFile[0].text, path);
        ASSERT_TRUE(h->dialogs.messages().empty());

        if (c.sentSize < 0) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir().mkdir(path));
        } else {
            WriteBytes(path, QByteArray(c.sentSize, 'b'));
        }
        const Outcome outcome = h->encrypt(kMessage, path, out());
        if (c.accepted) {
            ASSERT_EQ(outcome, Outcome::Done) << h->lastMessage().text.toStdString();
            Rebuild(LibraryFolders{});
            ASSERT_EQ(h->decrypt(out(), received()), Outcome::Done);
            EXPECT_TRUE(SameBytes(ReadBytes(received() + QStringLiteral("/append.bin")),
                                  QByteArray(c.sentSize, 'b')));
            QFile::remove(received() + QStringLiteral("/append.bin"));
            continue;
        }
        EXPECT_EQ(outcome, Outcome::Input);
        ASSERT_EQ(h->dialogs.messages().size(), 1u);
        const MessageRequest refused = h->lastMessage();
        EXPECT_FALSE(QFileInfo::exists(out()));
        EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());

        // The message is the one the choice gives for the file as it is now.
        h->dialogs.clearCalls();
        h->model.txbFile[0].text.clear();
        h->dialogs.queueChoice(path);
        h->logic.cmdSpecifyFile_Click(0);
        ASSERT_EQ(h->dialogs.messages().size(), 1u);
        EXPECT_EQ(refused.text, h->lastMessage().text);
        EXPECT_EQ(refused.title, h->lastMessage().title);
        EXPECT_EQ(refused.icon, MsgIcon::Exclamation);
    }
}

// The output is the file it would carry: refused before anything is written, the file intact.
TEST_F(EncryptRefusal, AnOutputThatIsTheFileToAppend) {
    const QString data = work(QStringLiteral("report.pdf"));
    WriteBytes(data, "the only copy of the report");
    const QString link = work(QStringLiteral("link.zip"));
    ASSERT_TRUE(QFile::link(data, link));
    for (const QString& output : {data, link}) {
        SCOPED_TRACE(output.toStdString());
        h->dialogs.clearCalls();
        h->dialogs.queueAnswer(MsgAnswer::Yes); // replace the existing output file
        EXPECT_EQ(h->encrypt(kMessage, data, output), Outcome::Usage);
        EXPECT_EQ(h->lastMessage().text,
                  h->entry(Entry::kOutputIsAnInput) + QLatin1Char(' ') + output);
        EXPECT_EQ(ReadBytes(data), "the only copy of the report");
        ExpectNothingWritten({QStringLiteral("link.zip"), QStringLiteral("report.pdf")});
    }
}

// Someone who may write in the output's folder swaps the staged output for a link to another
// user's private file while the run is at work: that file is never written, and the output
// does not become the link.
TEST_F(EncryptRefusal, AStagedOutputSwappedForALinkIsNeverWrittenThrough) {
    const QString victim = root.filePath(QStringLiteral("private.txt"));
    WriteBytes(victim, "someone's private notes");
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    const QString moved = work(QStringLiteral("moved.part"));
    Hook swap(Op::Read, "/.sealpost-", [&](const std::string& staged) {
        ASSERT_EQ(::rename(staged.c_str(), QFile::encodeName(moved).constData()), 0);
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), staged.c_str()), 0);
    });
    h->dialogs.queueAnswer(MsgAnswer::No); // no file to append
    EXPECT_EQ(h->encrypt(kMessage, QString(), out()), Outcome::Output);
    EXPECT_TRUE(swap.ran());
    EXPECT_EQ(ReadBytes(victim), "someone's private notes");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_FALSE(QFileInfo(out()).isSymLink());
    EXPECT_TRUE(h->lastMessage().text.startsWith(h->entry(Entry::kCannotWriteFile)))
        << h->lastMessage().text.toStdString();
    EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
}

// A link that another user planted in a sticky folder open to everyone is not followed, as the
// system's rule for such folders has it: the file it leads to stays as it was.
TEST_F(EncryptRefusal, AForeignLinkInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const QString shared = work(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = root.filePath(QStringLiteral("private.txt"));
    WriteBytes(victim, "someone's private notes");
    const QString link = shared + QStringLiteral("/out.zip");
    ASSERT_TRUE(QFile::link(victim, link));
    constexpr uid_t kOtherUser = 65534; // nobody
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0);

    h->dialogs.queueAnswer(MsgAnswer::Yes); // replace the existing output file
    h->dialogs.queueAnswer(MsgAnswer::No);  // no file to append
    EXPECT_EQ(h->encrypt(kMessage, QString(), link), Outcome::Output);
    EXPECT_EQ(h->lastMessage().text, h->entry(Entry::kCannotWriteFile) + QLatin1Char(' ') + shared +
                                         QStringLiteral(":\n") +
                                         OutputPlaceFailure(OutputPlace::ForeignLink).text());
    EXPECT_EQ(ReadBytes(victim), "someone's private notes");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(FilesBelow(shared), QStringList{QStringLiteral("out.zip")});
}

// Another run's start-up cleans the base folder at the worst moment, right after this run made
// its temporary folder: the run still writes its plaintext only inside a folder it made and
// holds, never into the base folder itself.
TEST_F(EncryptRefusal, ACleanUpRightAfterTheFolderIsMadeNeverPutsPlaintextInTheBase) {
    Hook cleanUp(Op::Mkdir, QFile::encodeName(tempBase()).toStdString(),
                 [&](const std::string& made) {
                     // Old enough to pass for the folder of a killed run.
                     const struct timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
                     ::utimensat(AT_FDCWD, made.c_str(), old, 0);
                     RemoveStaleTempFolders(h->utilpack, tempBase());
                 });
    Journal journal;
    h->dialogs.queueAnswer(MsgAnswer::No); // no file to append
    const Outcome outcome = h->encrypt(kMessage, QString(), out());
    EXPECT_TRUE(cleanUp.ran());
    for (const FileEvent& event : journal.events()) {
        const QString folder = QFileInfo(QString::fromStdString(event.path)).absolutePath();
        EXPECT_NE(folder, QDir::cleanPath(tempBase())) << event.path;
    }
    EXPECT_EQ(outcome, Outcome::Done) << h->lastMessage().text.toStdString();
    EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
}
