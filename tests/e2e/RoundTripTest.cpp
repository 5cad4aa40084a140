// Messages through both pipelines and the real libraries: what goes in comes out, the same
// message gives the same file, and what a received file says never reaches past the textbox
// and the folder the user chose.
#include "e2e_support.h"
#include "message/MessageFormat.h"
#include "text/TextEntries.h"
#include "window/MainWindowLogic.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <gmock/gmock.h>
#include <random>
#include <sys/stat.h>

using namespace e2e;
using ::testing::Contains;

namespace {

// Reproducible bytes that hold every value, 0 and 255 included.
QByteArray BinaryBytes(qsizetype size, quint32 seed) {
    std::mt19937 generator(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// The file names the program itself deleted during a run.
std::vector<std::string> DeletedByProgram(const std::vector<FileEvent>& events) {
    std::vector<std::string> names;
    for (const FileEvent& event : events)
        if (event.kind == FileEvent::Kind::Unlink && event.byProgram)
            names.push_back(event.path.substr(event.path.rfind('/') + 1));
    return names;
}

class RoundTrip : public PipelineTest {
  protected:
    QString out() const { return work(QStringLiteral("out.zip")); }

    QString successText(bool withFile) const {
        const QString size =
            QLocale::system().toString(double(QFileInfo(out()).size()) / 1024.0, 'f', 2);
        return h->entry(withFile ? Entry::kEncryptedWithFile : Entry::kEncrypted) +
               QStringLiteral("\n\n") + h->entry(Entry::kOutputSize) + QLatin1Char(' ') + size +
               QStringLiteral(" Kb ") + h->entry(Entry::kOutputSaved) + QLatin1Char('\n') +
               h->entry(Entry::kSendOutput);
    }

    QString completionText(const QString& first) const {
        return first + QStringLiteral("\n\n") + h->entry(Entry::kTextInTextbox) +
               QLatin1Char('\n') + h->entry(Entry::kReplyHint) + QStringLiteral("\n'") +
               h->entry(Entry::kEncryptOption) + QStringLiteral("'.");
    }

    // A text-only message into out(), answering No to the offer of a file to append.
    void encryptTextOnly(const QString& message, const QString& path) {
        h->dialogs.queueAnswer(MsgAnswer::No);
        ASSERT_EQ(h->encrypt(message, QString(), path), Outcome::Done)
            << h->lastMessage().text.toStdString();
    }

    // The disguise prefix of an output file: its length is the byte at offset 11.
    static QByteArray PrefixOf(const QByteArray& file) {
        return file.size() > 11 ? file.left(static_cast<unsigned char>(file[11])) : QByteArray();
    }
};

} // namespace

TEST_F(RoundTrip, TextOnlyMessage) {
    const QString message =
        QStringLiteral("Meet me at the north gate at noon; bring the blue folder, not the red.");
    Journal journal;
    h->dialogs.queueAnswer(MsgAnswer::No);
    ASSERT_EQ(h->encrypt(QStringLiteral("   ") + message + QStringLiteral("  "), QString(), out()),
              Outcome::Done);

    const std::vector<MessageRequest> shown = h->dialogs.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, h->entry(Entry::kNoFileAppended) + QLatin1Char('\n') +
                                 h->entry(Entry::kChooseFileToAppend));
    EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(shown[0].defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(shown[1].text, successText(false));
    EXPECT_EQ(shown[1].icon, MsgIcon::None);
    for (const MessageRequest& m : shown) EXPECT_EQ(m.title, h->entry(Entry::kEncryptButton));
    EXPECT_EQ(h->model.txbText.text, message);
    EXPECT_EQ(h->model.txbQuickKey.text, h->model.key);
    EXPECT_EQ(h->model.quickKeyStyle, KeyBoxStyle{});

    // A ZIP-like prefix in front of the ciphertext; nothing left in the temporary folders, and
    // both plaintext files were overwritten before they went.
    const QByteArray file = ReadBytes(out());
    EXPECT_TRUE(file.startsWith(QByteArray("PK\x03\x04\x14\x00", 6)));
    const int prefixLength = static_cast<unsigned char>(file[11]);
    EXPECT_GE(prefixLength, 37);
    EXPECT_LE(prefixLength, 42);
    EXPECT_EQ(static_cast<unsigned char>(file[26]) + 256 * static_cast<unsigned char>(file[27]),
              prefixLength - 30);
    EXPECT_THAT(FilesBelow(tempBase()), ::testing::IsEmpty());
    EXPECT_THAT(DeletedByProgram(journal.events()), Contains("temp01.plt"));
    EXPECT_THAT(DeletedByProgram(journal.events()), Contains("temp01.squeeze"));
    EXPECT_THAT(UnwipedPlaintext(journal.events()), ::testing::IsEmpty());

    // The receiver's program, with the same key.
    Rebuild(LibraryFolders{});
    Journal receiving;
    ASSERT_EQ(h->decrypt(out()), Outcome::Done) << h->lastMessage().text.toStdString();
    EXPECT_EQ(h->model.txbText.text, message);
    ASSERT_EQ(h->dialogs.messages().size(), 1u);
    EXPECT_EQ(h->lastMessage().text, completionText(h->entry(Entry::kDecrypted)));
    EXPECT_EQ(h->lastMessage().title, h->entry(Entry::kDecryptButton));
    EXPECT_EQ(h->lastMessage().icon, MsgIcon::None);
    EXPECT_FALSE(h->model.Frame1.visible);
    EXPECT_THAT(FilesBelow(tempBase()), ::testing::IsEmpty());
    EXPECT_THAT(DeletedByProgram(receiving.events()), Contains("temp01.dec"));
    EXPECT_THAT(DeletedByProgram(receiving.events()), Contains("temp01.dcr"));
    EXPECT_THAT(UnwipedPlaintext(receiving.events()), ::testing::IsEmpty());
}

TEST_F(RoundTrip, MessageWithAppendedBinaryFile) {
    const QByteArray content = BinaryBytes(300000, 11);
    const QString appended = work(QStringLiteral("Quarterly Report.BIN"));
    WriteBytes(appended, content);
    const QString message = QStringLiteral("The figures are attached.");
    ASSERT_EQ(h->encrypt(message, appended, out()), Outcome::Done);
    EXPECT_EQ(h->lastMessage().text, successText(true));

    Rebuild(LibraryFolders{});
    ASSERT_EQ(h->decrypt(out(), received()), Outcome::Done) << h->lastMessage().text.toStdString();
    const std::vector<MessageRequest> shown = h->dialogs.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, h->entry(Entry::kHasAppendedFile) + QLatin1Char('\n') +
                                 h->entry(Entry::kChooseFolder));
    // Saved under its name as the sender wrote it, byte for byte; the completion message and
    // the frame say where.
    const QString saved = received() + QStringLiteral("/Quarterly Report.BIN");
    EXPECT_EQ(shown[1].text,
              completionText(h->entry(Entry::kDecryptedWithFile) + QLatin1Char('\n') + saved));
    EXPECT_TRUE(SameBytes(ReadBytes(saved), content));
    EXPECT_EQ(FilesBelow(received()), QStringList{QStringLiteral("Quarterly Report.BIN")});
    EXPECT_EQ(h->model.txbText.text, message);
    EXPECT_EQ(h->model.txbFile[1].text, saved);
    EXPECT_EQ(h->model.lblAppendedFile.text, h->entry(Entry::kAppendedSavedAs) + QLatin1Char(':'));
    EXPECT_TRUE(h->model.Frame1.visible);
    EXPECT_TRUE(h->model.lblAppendedFile.visible);
    EXPECT_FALSE(h->model.cmdSpecifyFile[1].visible);
    EXPECT_THAT(FilesBelow(tempBase()), ::testing::IsEmpty());
}

// A file named without its folder, relative to the current folder, still travels by name.
TEST_F(RoundTrip, AppendedFileGivenByABareNameKeepsItsName) {
    const QByteArray content = BinaryBytes(5000, 12);
    WriteBytes(work(QStringLiteral("Photo.JPG")), content);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work(QString())));
    const Outcome encrypted =
        h->encrypt(QStringLiteral("See the photo."), QStringLiteral("Photo.JPG"), out());
    QDir::setCurrent(previous);
    ASSERT_EQ(encrypted, Outcome::Done) << h->lastMessage().text.toStdString();

    Rebuild(LibraryFolders{});
    ASSERT_EQ(h->decrypt(out(), received()), Outcome::Done) << h->lastMessage().text.toStdString();
    EXPECT_TRUE(SameBytes(ReadBytes(received() + QStringLiteral("/Photo.JPG")), content));
}

// Without a file to append the user is offered one; a file refused there leaves the message to
// go without one.
TEST_F(RoundTrip, FileChosenWhenOffered) {
    const QString good = work(QStringLiteral("minutes.odt"));
    const QString empty = work(QStringLiteral("empty.odt"));
    WriteBytes(good, BinaryBytes(4000, 9));
    WriteBytes(empty, QByteArray());
    struct Case {
        QString chosen;
        bool appended;
    };
    int n = 0;
    for (const Case& c : {Case{good, true}, Case{empty, false}}) {
        SCOPED_TRACE(c.chosen.toStdString());
        Rebuild(LibraryFolders{});
        h->dialogs.queueAnswer(MsgAnswer::Yes);
        h->dialogs.queueChoice(c.chosen);
        const QString path = work(QStringLiteral("offered%1.zip").arg(++n));
        ASSERT_EQ(h->encrypt(QStringLiteral("Minutes of the meeting."), QString(), path),
                  Outcome::Done);
        EXPECT_TRUE(h->lastMessage().text.startsWith(
            h->entry(c.appended ? Entry::kEncryptedWithFile : Entry::kEncrypted) +
            QStringLiteral("\n\n")));

        Rebuild(LibraryFolders{});
        ASSERT_EQ(h->decrypt(path, c.appended ? std::optional<QString>(received()) : std::nullopt),
                  Outcome::Done);
        EXPECT_EQ(FilesBelow(received()),
                  c.appended ? QStringList{QStringLiteral("minutes.odt")} : QStringList{});
        QFile::remove(received() + QStringLiteral("/minutes.odt"));
    }
}

TEST_F(RoundTrip, AppendedFileSizeLimitIsEnforcedWhenTheFileIsChosen) {
    const QString title = h->entry(Entry::kFileNotUsableTitle);
    struct Case {
        qint64 size;
        bool accepted;
    };
    for (const Case c : {Case{0, false}, Case{MaxAppendedFileBytes + 1, false},
                         Case{MaxAppendedFileBytes, true}}) {
        SCOPED_TRACE(c.size);
        const QString path = work(QStringLiteral("append-%1.bin").arg(c.size));
        WriteBytes(path, BinaryBytes(c.size, 3));
        h->dialogs.clearCalls();
        h->model.encryptMode = true;
        h->model.txbFile[0].text.clear();
        h->dialogs.queueChoice(path);
        h->logic.cmdSpecifyFile_Click(0);

        EXPECT_EQ(h->model.txbFile[0].text, c.accepted ? path : QString());
        const std::vector<MessageRequest> shown = h->dialogs.messages();
        if (c.accepted) {
            EXPECT_TRUE(shown.empty());
        } else if (c.size == 0) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, path + QLatin1Char('\n') + h->entry(Entry::kFileEmpty));
            EXPECT_EQ(shown[0].title, title);
            EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, h->entry(Entry::kAppendTooLargeTitle));
            EXPECT_TRUE(shown[0].text.startsWith(path + QLatin1Char('\n')));
            EXPECT_TRUE(shown[0].text.contains(FormatByteCount(MaxAppendedFileBytes)));
        }
    }

    // The largest file goes through the whole chain and back.
    const QString largest = work(QStringLiteral("append-%1.bin").arg(MaxAppendedFileBytes));
    ASSERT_EQ(h->encrypt(QStringLiteral("All of it."), largest, out()), Outcome::Done);
    Rebuild(LibraryFolders{});
    ASSERT_EQ(h->decrypt(out(), received()), Outcome::Done);
    EXPECT_TRUE(SameBytes(ReadBytes(received() + QStringLiteral("/append-2027520.bin")),
                          BinaryBytes(MaxAppendedFileBytes, 3)));
}

TEST_F(RoundTrip, TextBeyondWindows1252RoundTrips) {
    const QString texts[] = {
        QStringLiteral("Café – naïve €5, «déjà vu»"),                   // Windows-1252
        QStringLiteral("Καλημέρα κόσμε, τα λέμε αύριο"),                // Greek: UTF-8
        QStringLiteral("Party at 8 \U0001F389 bring \U0001F355 and ☕"), // emoji
        QStringLiteral("Mixed: Ελλάδα and €, 日本語 too"),
    };
    int n = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString path = work(QStringLiteral("message%1.zip").arg(++n));
        encryptTextOnly(text, path);
        ASSERT_EQ(h->decrypt(path), Outcome::Done) << h->lastMessage().text.toStdString();
        EXPECT_EQ(h->model.txbText.text, text);
    }
}

// Two encryptions of one message under one key must not show that they are the same message:
// the prefix and the filler come from the system's random source and the compressed package
// starts with a random salt, so the files share no more bytes at equal positions than any two
// random files would (1 in 256), with and without an appended file.
TEST_F(RoundTrip, TheSameMessageTwiceGivesUnrelatedFiles) {
    const QString text =
        QStringLiteral("The meeting moves to Thursday; same room, same time, same people.");
    WriteBytes(work(QStringLiteral("minutes.txt")),
               QByteArray("Minutes of Tuesday. ").repeated(3000));
    for (const QString& appended : {QString(), work(QStringLiteral("minutes.txt"))}) {
        SCOPED_TRACE(appended.isEmpty() ? "text only" : "with a file");
        QByteArray files[2];
        for (QByteArray& file : files) {
            QFile::remove(out());
            if (appended.isEmpty()) h->dialogs.queueAnswer(MsgAnswer::No);
            ASSERT_EQ(h->encrypt(text, appended, out()), Outcome::Done)
                << h->lastMessage().text.toStdString();
            file = ReadBytes(out());
        }
        // The engine's part of the files: matches at equal positions stay near chance (the
        // disguise prefix has fixed fields, and random ones from small ranges, in every file).
        const QByteArray ciphertexts[2] = {SplitOutputFile(files[0]).ciphertext,
                                           SplitOutputFile(files[1]).ciphertext};
        const qsizetype length = std::min(ciphertexts[0].size(), ciphertexts[1].size());
        qsizetype same = 0;
        for (qsizetype i = 0; i < length; ++i) same += ciphertexts[0][i] == ciphertexts[1][i];
        EXPECT_LT(same, 4 + 2 * length / 256) << same << " of " << length << " bytes match";
        EXPECT_NE(PrefixOf(files[0]).mid(6), PrefixOf(files[1]).mid(6));
        // Both still open under the key.
        for (const QByteArray& file : files) {
            WriteBytes(work(QStringLiteral("received.zip")), file);
            Rebuild(LibraryFolders{});
            const std::optional<QString> folder =
                appended.isEmpty() ? std::nullopt : std::optional<QString>(received());
            ASSERT_EQ(h->decrypt(work(QStringLiteral("received.zip")), folder), Outcome::Done)
                << h->lastMessage().text.toStdString();
            EXPECT_EQ(h->model.txbText.text, text);
        }
    }
}

TEST_F(RoundTrip, AReplacedOutputKeepsItsPermissionsAndLongNamesWork) {
    // The output is written beside its place and renamed over it: the new file must not lose
    // the permissions the user gave the old one.
    WriteBytes(out(), "an earlier output");
    ASSERT_EQ(::chmod(QFile::encodeName(out()).constData(), 0640), 0);
    h->dialogs.queueAnswer(MsgAnswer::Yes); // replace it
    encryptTextOnly(QStringLiteral("Keep the file private."), out());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(out()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(ReadBytes(out()).startsWith("PK"));

    // An output named through a link is written where the link leads; the link stays.
    const QString target = work(QStringLiteral("elsewhere.zip"));
    WriteBytes(target, "the link's earlier target");
    ASSERT_TRUE(QFile::link(target, work(QStringLiteral("link.zip"))));
    h->dialogs.queueAnswer(MsgAnswer::Yes); // replace it
    encryptTextOnly(QStringLiteral("Through the link."), work(QStringLiteral("link.zip")));
    EXPECT_TRUE(QFileInfo(work(QStringLiteral("link.zip"))).isSymLink());
    EXPECT_TRUE(ReadBytes(target).startsWith("PK"));
    QFile::remove(work(QStringLiteral("link.zip")));
    QFile::remove(target);

    // A name as long as the system allows leaves no room for anything longer beside it.
    const QString longest = work(QString(251, QLatin1Char('n')) + QStringLiteral(".zip"));
    encryptTextOnly(QStringLiteral("A long name."), longest);
    EXPECT_TRUE(ReadBytes(longest).startsWith("PK"));
    EXPECT_EQ(FilesBelow(work(QString())).size(), 2);
}

TEST_F(RoundTrip, WrongKeyChangesNothing) {
    WriteBytes(work(QStringLiteral("plan.pdf")), BinaryBytes(5000, 5));
    ASSERT_EQ(h->encrypt(QStringLiteral("Plan attached."), work(QStringLiteral("plan.pdf")), out()),
              Outcome::Done);

    // For this message the engine refuses the first key itself (-8); under the second it
    // finds nothing wrong and the expansion refuses what it produced.
    for (const char* wrongKey :
         {"Another key entirely, 16+ chars", "Not the key we agreed on at all"}) {
        SCOPED_TRACE(wrongKey);
        Rebuild(LibraryFolders{});
        h->model.key = QString::fromLatin1(wrongKey);
        const QString keyBox = h->model.txbQuickKey.text;
        Journal journal;
        EXPECT_EQ(h->decrypt(out()), Outcome::Key);

        ASSERT_EQ(h->dialogs.messages().size(), 1u);
        const MessageRequest shown = h->lastMessage();
        EXPECT_EQ(shown.text, h->entry(Entry::kNotDecrypted) + QLatin1Char('\n') +
                                  h->entry(Entry::kWrongKey) + QLatin1Char('\n') +
                                  h->entry(Entry::kCheckKey));
        EXPECT_EQ(shown.icon, MsgIcon::Exclamation);
        EXPECT_EQ(shown.title, h->entry(Entry::kDecryptButton));
        EXPECT_TRUE(h->model.txbText.text.isEmpty());
        EXPECT_FALSE(h->model.Frame1.visible);
        EXPECT_EQ(h->model.txbQuickKey.text, keyBox);
        EXPECT_THAT(FilesBelow(received()), ::testing::IsEmpty());
        EXPECT_THAT(FilesBelow(tempBase()), ::testing::IsEmpty());
        EXPECT_THAT(UnwipedPlaintext(journal.events()), ::testing::IsEmpty());
    }
}

TEST_F(RoundTrip, TamperedMessageIsUnpackedOnlyWhenTheUserSaysSo) {
    const QByteArray text("The vault code changed.");
    const QByteArray content = BinaryBytes(5000, 8);
    const QByteArray tampered =
        PackageBody(text, "notes.bin", content) + QByteArray(32, 'F'); // not its digest
    WriteBytes(work(QStringLiteral("tampered.zip")), SealPackage(tampered));

    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        Rebuild(LibraryFolders{});
        h->dialogs.queueAnswer(answer);
        const Outcome outcome = h->decrypt(
            work(QStringLiteral("tampered.zip")),
            answer == MsgAnswer::Yes ? std::optional<QString>(received()) : std::nullopt);

        const MessageRequest question = h->dialogs.messages().at(0);
        EXPECT_EQ(question.text, h->entry(Entry::kDigestMismatch) + QLatin1Char('\n') +
                                     h->entry(Entry::kMayBeWrong) + QLatin1Char('\n') +
                                     h->entry(Entry::kUnpackAnyway));
        EXPECT_EQ(question.icon, MsgIcon::Exclamation);
        EXPECT_EQ(question.buttons, MsgButtons::YesNo);
        EXPECT_EQ(question.defaultAnswer, MsgAnswer::No);
        EXPECT_EQ(question.title, h->entry(Entry::kDecryptButton));
        if (answer == MsgAnswer::No) {
            EXPECT_EQ(outcome, Outcome::DigestMismatch);
            EXPECT_EQ(h->dialogs.messages().size(), 1u);
            EXPECT_TRUE(h->model.txbText.text.isEmpty());
            EXPECT_THAT(FilesBelow(received()), ::testing::IsEmpty());
        } else {
            EXPECT_EQ(outcome, Outcome::Done) << h->lastMessage().text.toStdString();
            EXPECT_EQ(h->model.txbText.text, QString::fromLatin1(text));
            // All of the file, not one byte fewer.
            EXPECT_TRUE(SameBytes(ReadBytes(received() + QStringLiteral("/notes.bin")), content));
        }
        EXPECT_THAT(FilesBelow(tempBase()), ::testing::IsEmpty());
    }
}

TEST_F(RoundTrip, NothingInTheChosenFolderIsReplacedOrFollowed) {
    // The sender names the file; whatever of that name the receiver has stays as it is, a
    // link is neither followed nor replaced, and the new file is saved beside it.
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    WriteBytes(outside, "must stay as it is");
    ASSERT_TRUE(QFile::link(outside, received() + QStringLiteral("/notes.txt")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("nowhere")),
                            received() + QStringLiteral("/notes (2).txt")));
    WriteBytes(received() + QStringLiteral("/profile"), "the receiver's own");
    const QByteArray content("the appended file");
    struct Case {
        QByteArray sentName;
        QString savedAs;
    };
    for (const Case& c : {Case{"notes.txt", QStringLiteral("notes (3).txt")},
                          Case{".profile", QStringLiteral("profile (2)")},
                          Case{"...", QStringLiteral("appended-file")}}) {
        SCOPED_TRACE(c.sentName.toStdString());
        WriteBytes(work(QStringLiteral("in.zip")),
                   SealPackage(WithDigest(PackageBody("See the notes.", c.sentName, content))));
        ASSERT_EQ(h->decrypt(work(QStringLiteral("in.zip")), received()), Outcome::Done)
            << h->lastMessage().text.toStdString();
        const QString saved = received() + QLatin1Char('/') + c.savedAs;
        EXPECT_EQ(ReadBytes(saved), content);
        EXPECT_EQ(h->model.txbFile[1].text, saved);
        EXPECT_TRUE(h->lastMessage().text.contains(saved));
    }
    EXPECT_EQ(ReadBytes(outside), "must stay as it is");
    EXPECT_TRUE(QFileInfo(received() + QStringLiteral("/notes.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo(received() + QStringLiteral("/notes (2).txt")).isSymLink());
    EXPECT_EQ(ReadBytes(received() + QStringLiteral("/profile")), "the receiver's own");
}

TEST_F(RoundTrip, AppendedFileNameNeverLeavesTheChosenFolder) {
    const QByteArray escapeTarget = QFile::encodeName(root.filePath(QStringLiteral("escaped")));
    struct Case {
        QByteArray name;   // as the received package states it
        QString writtenAs; // inside the chosen folder; "" = no appended file at all
    };
    const Case cases[] = {
        {"../escaped", QStringLiteral("escaped")},
        {"../../../../../../../.." + escapeTarget, QStringLiteral("escaped")},
        {escapeTarget, QStringLiteral("escaped")},
        {"..", QStringLiteral("appended-file")},
        {".", QStringLiteral("appended-file")},
        {"folder/", QStringLiteral("appended-file")},
        {"a\nb", QStringLiteral("a_b")},
        {QByteArray("nul\0name", 8), QStringLiteral("nul_name")},
        {"", QString()},
    };
    const QByteArray content("contents that must stay inside the chosen folder");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString chosen = root.filePath(QStringLiteral("chosen%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(chosen));
        WriteBytes(work(QStringLiteral("hostile.zip")),
                   SealPackage(WithDigest(PackageBody("Look inside.", c.name, content))));
        const QStringList before = FilesBelow(root.path());

        Rebuild(LibraryFolders{});
        const bool appended = !c.writtenAs.isEmpty();
        ASSERT_EQ(h->decrypt(work(QStringLiteral("hostile.zip")),
                             appended ? std::optional<QString>(chosen) : std::nullopt),
                  Outcome::Done)
            << h->lastMessage().text.toStdString();

        // Exactly one new file, inside the chosen folder.
        QStringList added = FilesBelow(root.path());
        for (const QString& old : before) added.removeOne(old);
        if (appended) {
            EXPECT_EQ(added, QStringList{QStringLiteral("chosen%1/").arg(n) + c.writtenAs});
            EXPECT_EQ(ReadBytes(chosen + QLatin1Char('/') + c.writtenAs), content);
        } else {
            EXPECT_THAT(added, ::testing::IsEmpty());
            EXPECT_EQ(h->lastMessage().text.section(QLatin1Char('\n'), 0, 0),
                      h->entry(Entry::kDecrypted));
        }
    }
}

// Where no folder in memory was usable, the first run says once that plaintext passes through
// a disk; the runs work as usual and leave nothing there.
TEST_F(RoundTrip, TemporaryFoldersOnADiskAreSaidOnce) {
    struct Notices : PipelineProgress {
        void ShowPlaintextOnDisk(const QString& notice) override { said.append(notice); }
        QStringList said;
    } progress;
    MessageTempFolder onDisk(TempBase{tempBase(), true, false});
    PipelineServices services{h->utilpack, h->squeeze, h->digest, h->tumbler, h->text,
                              h->dialogs,  onDisk,     h->random, h->report,  0};
    MessagePipelines pipeline(services);
    const QString out = work(QStringLiteral("out.zip"));
    const QString key = QString::fromLatin1(Harness::kKey);
    ASSERT_EQ(
        pipeline.EncryptMessage({QStringLiteral("first"), QString(), out, key}, progress).outcome,
        Outcome::Done);
    const DecryptionResult back = pipeline.DecryptMessage({out, received(), key}, progress);
    EXPECT_EQ(back.outcome, Outcome::Done);
    EXPECT_EQ(back.text, QStringLiteral("first"));
    EXPECT_EQ(progress.said,
              QStringList{h->entry(Entry::kPlaintextOnDisk) + QLatin1Char(' ') + tempBase()});
    onDisk.RemoveMsgTempFolder();
    EXPECT_THAT(FilesBelow(tempBase()), ::testing::IsEmpty());
}
