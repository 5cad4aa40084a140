// sealpost-cli as users and scripts meet it: the built binary run as a child process, with a
// temporary working folder, SEALPOST_KEY in its environment and its own temporary folders.
#include "AppTestHelpers.h"
#include "CliRunner.h"
#include "TestMailProgram.h"
#include "bindings/Squeeze.h"
#include "bindings/Tumbler.h"
#include "bindings/Utilpack.h"
#include "files/FileIo.h"
#include "key/KeyChecksum.h"
#include "key/KeyMaterial.h"
#include "message/MessageFormat.h"
#include "message/Pipelines.h"
#include "message/RandomSequence.h"
#include "result/Result.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("correct horse battery staple");

QString ProgramFolder() {
    return QFileInfo(CliProgram()).absolutePath();
}

// Text as UTF-16 in the machine's byte order, as an editor may save a key file.
QByteArray Utf16Bytes(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
}

// A program text the tests read their expectations from, so they follow slp.dat.
class NullDialogs : public UserDialogs {
  public:
    MsgAnswer showMessage(const MessageRequest&) override { return MsgAnswer::Ok; }
    QString chooseOpenFile(Chooser, const QString&, const QString&, bool) override { return {}; }
    QString chooseSaveFile(Chooser, const QString&, const QString&, ReplaceQuestion) override {
        return {};
    }
    QString chooseFolder(Chooser, const QString&) override { return {}; }
};

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The tool's temporary folders go here, where the tests can see what is left: in memory,
        // where the tool puts them when it can.
        ASSERT_TRUE(runtime_.isValid());
        QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("SEALPOST_KEY"), kKey);
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
        // Messages in English, whatever the machine's locale.
        env_.remove(QStringLiteral("LANGUAGE"));
        env_.remove(QStringLiteral("LC_ALL"));
        env_.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C.UTF-8"));
        NullDialogs dialogs;
        ASSERT_TRUE(text_.LoadProgramText(ProgramFolder(), QStringLiteral("slp.dat"), dialogs));
        text_.SetLanguageIndex(ProgramText::kEnglish);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Runtime() const { return runtime_.path(); }
    QString Text(Entry entry) const { return text_.GetProgramText(entry); }

    void Write(const QString& name, const QByteArray& content) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs the tool in the test's folder; afterwards no temporary folder (which held
    // plaintext) and no half-written output may be left behind, whatever the outcome.
    CliRun Run(const QStringList& arguments, const QByteArray& input = QByteArray(),
               const QProcessEnvironment* environment = nullptr) {
        CliRun run = RunCli(arguments, environment ? *environment : env_, dir_.path(), input);
        EXPECT_TRUE(QDir(Runtime()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "temporary folder left behind";
        EXPECT_TRUE(QDir(dir_.path())
                        .entryList({QStringLiteral(".sealpost-*.part")}, QDir::Files | QDir::Hidden)
                        .isEmpty())
            << "staged output left behind";
        return run;
    }

    // Runs the tool through the shell, so that a word can hold bytes that are not UTF-8: script
    // is the command after "exec <tool>", with printf to write such bytes.
    CliRun RunShell(const QString& script, const QByteArray& input = QByteArray(),
                    const QProcessEnvironment* environment = nullptr) {
        return RunCli({"-c", QStringLiteral("exec \"$0\" ") + script, CliProgram()},
                      environment ? *environment : env_, dir_.path(), input,
                      QStringLiteral("/bin/sh"));
    }

    // Encrypts text (and a file) with the test's key into name.
    void Encrypt(const QString& name, const QString& text, const QString& append = QString()) {
        QStringList arguments{"encrypt", "-o", name, "--text", text};
        if (!append.isEmpty()) arguments << "--append" << append;
        const CliRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    QTemporaryDir dir_;
    QTemporaryDir runtime_{QDir(QStringLiteral("/dev/shm")).exists()
                               ? QStringLiteral("/dev/shm/sealpost-cli-runtime-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/sealpost-cli-runtime-XXXXXX")};
    QProcessEnvironment env_;
    Utilpack utilpack_{ProgramFolder()};
    ProgramText text_{utilpack_};
};

TEST_F(CliTest, RoundTripGivesTextAndAppendedFileBackByteForByte) {
    // Windows-1252 letters and characters beyond it: the text travels as UTF-8 then.
    const QString text = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                           "e aus \xE6\x9D\xB1\xE4\xBA\xAC\n"
                                           "second line\n\n  indented third");
    const QByteArray content = RandomBytes(300000, 1);
    Write("Report.BIN", content);
    Write("message.zip", "an older file of the same name, replaced without a question");

    Encrypt("message.zip", text, "Report.BIN");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("received"));
    const CliRun run = Run({"decrypt", "message.zip", "--folder", "received"});

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out), text + "\n");
    // Names travel as the sender wrote them, and the tool says where the file went.
    EXPECT_EQ(Read("received/Report.BIN"), content);
    EXPECT_TRUE(run.err.contains(Text(Entry::kDecryptedWithFile).toUtf8()));
    EXPECT_TRUE(run.err.contains(QFile::encodeName(Path("received/Report.BIN"))))
        << run.err.toStdString();
    // No word of a textbox: the text went to standard output.
    EXPECT_FALSE(run.err.contains(Text(Entry::kTextInTextbox).toUtf8())) << run.err.toStdString();
}

TEST_F(CliTest, AppendedFileGoesIntoTheCurrentFolderWithoutFolderOption) {
    Write("notes.txt", "appended notes");
    Encrypt("message.zip", "see the notes", Path("notes.txt"));
    ASSERT_TRUE(QFile::rename(Path("notes.txt"), Path("original.txt")));

    const CliRun run = Run({"decrypt", "message.zip"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "see the notes\n");
    EXPECT_EQ(Read("notes.txt"), "appended notes");
}

// The longest text a message holds: 99,999 bytes in lines, without blanks at either end.
QByteArray LongestText() {
    QByteArray text;
    for (int line = 0; text.size() < 99999; ++line)
        text += "line " + QByteArray::number(line) + " of the longest message\n";
    text.truncate(99998);
    return text + 'x';
}

// The text may come from standard input or from a file, as bytes in UTF-8 or Windows-1252;
// what decrypt prints is the text in UTF-8, with one line break at the end.
TEST_F(CliTest, TextFromStandardInputAndFromTextFile) {
    struct Case {
        const char* name;
        bool fromFile;
        QByteArray bytes;
        QByteArray printed;
    } cases[] = {
        {"stdin, lines", false, "line one\nline two\n", "line one\nline two\n"},
        {"stdin, no final line break", false, "just this", "just this\n"},
        {"file, UTF-8", true, "caf\xC3\xA9 \xE2\x82\xAC\n", "caf\xC3\xA9 \xE2\x82\xAC\n"},
        {"file, Windows-1252", true, "caf\xE9 \x80\n", "caf\xC3\xA9 \xE2\x82\xAC\n"},
        // The reader's room grows as the text arrives: the most a message holds takes it past
        // its first size, from a pipe and from a file.
        {"stdin, the longest text", false, LongestText(), LongestText() + '\n'},
        {"file, the longest text", true, LongestText(), LongestText() + '\n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arguments{"encrypt", "-o", "message.zip"};
        if (c.fromFile) {
            Write("text.txt", c.bytes);
            arguments << "--text-file"
                      << "text.txt";
        }
        const CliRun encrypted = Run(arguments, c.fromFile ? QByteArray() : c.bytes);
        ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err.toStdString();
        const CliRun decrypted = Run({"decrypt", "message.zip"});
        ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err.toStdString();
        EXPECT_EQ(decrypted.out, c.printed);
    }
    // Reading stops a byte past the reader's limit, far beyond what a message holds.
    const CliRun endless = Run({"encrypt", "-o", "message.zip"}, QByteArray(17 << 20, 'x'));
    EXPECT_EQ(endless.exitCode, 4);
    EXPECT_TRUE(endless.err.contains(Text(Entry::kTextTooLong).toUtf8()))
        << endless.err.toStdString();
}

TEST_F(CliTest, HelpNamesEveryCommandKeySourceAndExitStatus) {
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"help"}, QStringList{"decrypt", "x.zip", "-h"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0);
        for (const char* word :
             {"encrypt", "decrypt", "checksum", "genkey", "--text-file", "--append", "--mail",
              "--folder", "--force", "--key-file", "SEALPOST_KEY", "7  ", "128+N", "138 SIGUSR1"})
            EXPECT_TRUE(run.out.contains(word)) << word;
    }
}

TEST_F(CliTest, MailOptionHandsTheOutputToTheMailProgramWithoutTheText) {
    if (!TestMailProgram::XdgEmailInstalled()) GTEST_SKIP() << "xdg-email is not installed";
    TestMailProgram mailer;
    ASSERT_TRUE(mailer.valid());
    QProcessEnvironment environment = env_;
    mailer.ApplyTo(environment);
    const CliRun run = Run({"encrypt", "-o", "out.zip", "--text", "the harbour at seven", "--mail"},
                           {}, &environment);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QUrl address = mailer.WaitForAddress();
    EXPECT_EQ(TestMailProgram::AttachedPath(address), Path("out.zip"));
    EXPECT_TRUE(address.path().isEmpty()) << "no recipient";
    EXPECT_FALSE(address.toString().contains("harbour")) << "the message text left";
    EXPECT_FALSE(mailer.Environment().contains("SEALPOST_KEY")) << "the key went along";
    EXPECT_FALSE(mailer.Environment().contains(kKey.toUtf8())) << "the key went along";
    EXPECT_FALSE(run.err.contains(Text(Entry::kMailProgramFailed).toUtf8()));
}

TEST_F(CliTest, MailOptionWithoutXdgEmailSaysWhereTheOutputIs) {
    QTemporaryDir emptyBin;
    ASSERT_TRUE(emptyBin.isValid());
    QProcessEnvironment environment = env_;
    environment.insert("PATH", emptyBin.path());
    const CliRun run = Run({"encrypt", "-o", "out.zip", "--text", "the harbour at seven", "--mail"},
                           {}, &environment);
    // The output is in place: the encryption succeeded, whatever became of the e-mail.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QFile::exists(Path("out.zip")));
    const QString err = QString::fromUtf8(run.err);
    EXPECT_TRUE(err.contains(Text(Entry::kMailProgramFailed) + "\nxdg-email: "))
        << run.err.toStdString();
    EXPECT_TRUE(err.contains(Text(Entry::kOutputFileFolder) + ' ' + dir_.path() + '\n'))
        << run.err.toStdString();
}

TEST_F(CliTest, MessagesFollowTheLocaleAndOptionsStayEnglish) {
    const struct {
        const char* variable;
        const char* locale;
        int language;
    } cases[] = {
        {"LC_MESSAGES", "C.UTF-8", 0},     {"LC_MESSAGES", "de_DE.UTF-8", 1},
        {"LC_MESSAGES", "es_ES.UTF-8", 2}, {"LANGUAGE", "pt_BR", 3},
        {"LC_MESSAGES", "it_IT.UTF-8", 4}, {"LC_MESSAGES", "fr_FR.UTF-8", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        QProcessEnvironment environment = env_;
        environment.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.locale));
        text_.SetLanguageIndex(c.language);
        // A refusal in the locale's words.
        const CliRun refused = Run({"frobnicate"}, {}, &environment);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(QString::fromUtf8(refused.err).contains(Text(Entry::kCliUnknownCommand)))
            << refused.err.toStdString();
        // The help in the locale's words, with the options as they are typed.
        const CliRun help = Run({"--help"}, {}, &environment);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(QString::fromUtf8(help.out).contains(Text(Entry::kCliHelpExitStatus)));
        for (const char* option : {"--key-file", "--append", "--folder", "SEALPOST_KEY"})
            EXPECT_TRUE(help.out.contains(option)) << option;
    }
}

TEST_F(CliTest, ChecksumDependsOnlyOnTheSignificantCharacters) {
    const QString expected = QString::number(KeyChecksum(kKey)) + "\n";
    for (const QString& spelling : {kKey, QStringLiteral("  CORRECT Horse\tbattery   STAPLE "),
                                    QStringLiteral("correcthorsebatterystaple")}) {
        SCOPED_TRACE(spelling.toStdString());
        QProcessEnvironment environment = env_;
        environment.insert("SEALPOST_KEY", spelling);
        const CliRun run = Run({"checksum"}, {}, &environment);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(run.out), expected);
    }
}

TEST_F(CliTest, SpacesAroundAndInsideTheKeyDoNotMatter) {
    // Outer spaces go and inner runs shrink to one, as when the key dialog confirms a key; the
    // engine key is the same, so each opens what the other sealed.
    Encrypt("plain.zip", "same text");
    QProcessEnvironment spaced = env_;
    spaced.insert("SEALPOST_KEY", "  correct  horse battery   staple ");
    ASSERT_EQ(Run({"encrypt", "-o", "spaced.zip", "--text", "same text"}, {}, &spaced).exitCode, 0);
    EXPECT_EQ(Run({"decrypt", "spaced.zip"}).out, "same text\n");
    EXPECT_EQ(Run({"decrypt", "plain.zip"}, {}, &spaced).out, "same text\n");
}

TEST_F(CliTest, KeyFileComesBeforeTheEnvironmentAndGivesItsFirstLine) {
    const QString other = QStringLiteral("a quite different key of ours");
    Write("key.txt", other.toUtf8() + "\r\nsecond line is not part of the key\n");
    const CliRun run = Run({"checksum", "--key-file", "key.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out), QString::number(KeyChecksum(other)) + "\n");

    // A message encrypted with the key file opens with the same key from the environment.
    Write("key.txt", kKey.toUtf8());
    ASSERT_EQ(Run({"encrypt", "-o", "m.zip", "--text", "hi", "--key-file", "key.txt"}).exitCode, 0);
    EXPECT_EQ(Run({"decrypt", "m.zip"}).out, "hi\n");
}

TEST_F(CliTest, GenkeyPrintsAKeyThatEncryptsAndDecrypts) {
    const QRegularExpression shape(QStringLiteral("^[A-HJ-NP-Z2-9]{4}( [A-HJ-NP-Z2-9]{4}){7}\n$"));
    QProcessEnvironment noKey = env_;
    noKey.remove("SEALPOST_KEY"); // genkey needs no key
    const CliRun first = Run({"genkey"}, {}, &noKey);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(shape.match(QString::fromUtf8(first.out)).hasMatch()) << first.out.toStdString();
    EXPECT_TRUE(first.err.isEmpty());
    EXPECT_NE(Run({"genkey"}, {}, &noKey).out, first.out);

    // The key as printed works as any typed key, from any key source.
    QProcessEnvironment generated = env_;
    generated.insert("SEALPOST_KEY", QString::fromUtf8(first.out).trimmed());
    ASSERT_EQ(Run({"encrypt", "-o", "m.zip", "--text", "hello"}, {}, &generated).exitCode, 0);
    Write("key.txt", first.out);
    EXPECT_EQ(Run({"decrypt", "m.zip", "--key-file", "key.txt"}).out, "hello\n");
    // Another key does not open it (the engine finds that out as a wrong key or as damage).
    const CliRun other = Run({"decrypt", "m.zip"});
    EXPECT_NE(other.exitCode, 0);
    EXPECT_FALSE(other.out.contains("hello"));
}

TEST_F(CliTest, GenkeyWritesANewKeyFileForItsOwnerAlone) {
    // Even a umask that would leave the owner without rights gives a file the owner can read.
    const mode_t savedMask = ::umask(0277);
    const CliRun run = RunCli({"genkey", "--key-file", "new.key"}, env_, dir_.path());
    ::umask(savedMask);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << "the key goes into the file only";
    EXPECT_EQ(QFileInfo(Path("new.key")).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QByteArray key = Read("new.key");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9 ]{39}\n$"))
                    .match(QString::fromLatin1(key))
                    .hasMatch())
        << key.toStdString();
    ASSERT_EQ(Run({"encrypt", "-o", "m.zip", "--text", "hi", "--key-file", "new.key"}).exitCode, 0);
    EXPECT_EQ(Run({"decrypt", "m.zip", "--key-file", "new.key"}).out, "hi\n");

    // An existing file may hold the key of earlier messages: it is never replaced, nor is a
    // file a link leads to.
    Write("old.key", "the key of last year's messages");
    ASSERT_TRUE(QFile::link(Path("old.key"), Path("link.key")));
    for (const char* existing : {"new.key", "old.key", "link.key"}) {
        SCOPED_TRACE(existing);
        const QByteArray before = Read(existing);
        const CliRun refused = Run({"genkey", "--key-file", existing});
        EXPECT_EQ(refused.exitCode, 7);
        EXPECT_TRUE(QString::fromUtf8(refused.err).contains(Text(Entry::kCliKeyFileExists)))
            << refused.err.toStdString();
        EXPECT_EQ(Read(existing), before);
    }
    const CliRun nowhere = Run({"genkey", "--key-file", "no-such-folder/k"});
    EXPECT_EQ(nowhere.exitCode, 7);
    EXPECT_TRUE(QString::fromUtf8(nowhere.err).contains(Text(Entry::kCliKeyFileNotWritten)));
    EXPECT_FALSE(QFile::exists(Path("no-such-folder/k")));
    // genkey takes no other option.
    EXPECT_EQ(Run({"genkey", "--force"}).exitCode, 2);
}

// A message whose package carries a wrong digest, built as the encryption pipeline builds
// one, through the same libraries: compressed, encrypted under the key, disguised.
QByteArray MessageWithWrongDigest(const QString& work, const QByteArray& text,
                                  const QByteArray& name, const QByteArray& content) {
    QByteArray package;
    EXPECT_TRUE(PackageHeader(text, name, package).ok());
    package += content + QByteArray(kPackageDigestChars, '0');
    const QString plain = work + "/package", packed = work + "/packed", sealed = work + "/sealed";
    QFile file(plain);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(package);
    file.close();

    Squeeze squeeze(ProgramFolder());
    EXPECT_EQ(squeeze.allocateBuffers(), 1);
    EXPECT_EQ(squeeze.compressFile(plain, packed, 0), 0);
    squeeze.releaseBuffers();
    Tumbler tumbler(ProgramFolder());
    EXPECT_NE(tumbler.allocateBuffers(), 0);
    tumbler.initializeOperation(EngineKeyBytes(kKey), 1, int(QFileInfo(packed).size()), 0);
    EXPECT_EQ(tumbler.encryptFile(packed, sealed), 0);
    tumbler.releaseBuffers();

    QFile ciphertext(sealed);
    EXPECT_TRUE(ciphertext.open(QIODevice::ReadOnly));
    const QByteArray body = ciphertext.readAll();
    RandomSequence random(7);
    return MakeZipDisguise(quint32(body.size()), random) + body;
}

TEST_F(CliTest, AClosedOrFullStandardOutputIsReported) {
    Encrypt("message.zip", "meant for standard output");
    // The shell sets up the tool's standard output as a script's caller might leave it.
    // Each command names what it could not write.
    const struct {
        const char* name;
        const char* redirection;
        QStringList arguments;
        Entry said;
    } cases[] = {
        {"decrypt, closed", ">&-", {"decrypt", "message.zip"}, Entry::kCliStdoutFailed},
        {"decrypt, full", ">/dev/full", {"decrypt", "message.zip"}, Entry::kCliStdoutFailed},
        {"checksum, full", ">/dev/full", {"checksum"}, Entry::kCliChecksumNotPrinted},
        {"genkey, full", ">/dev/full", {"genkey"}, Entry::kCliKeyNotPrinted},
        {"help, full", ">/dev/full", {"--help"}, Entry::kCliHelpNotPrinted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList arguments =
            QStringList{"-c", QStringLiteral("exec \"$0\" \"$@\" ") + c.redirection, CliProgram()} +
            c.arguments;
        const CliRun run = RunCli(arguments, env_, dir_.path(), {}, QStringLiteral("/bin/sh"));
        EXPECT_EQ(run.exitCode, 7) << run.err.toStdString(); // output
        EXPECT_TRUE(run.err.contains(Text(c.said).toUtf8())) << run.err.toStdString();
        if (c.said != Entry::kCliStdoutFailed) {
            EXPECT_FALSE(run.err.contains(Text(Entry::kCliStdoutFailed).toUtf8()));
        }
    }
}

TEST_F(CliTest, AnAppendedFileThatCannotBeWrittenLeavesTheTextPrinted) {
    Write("data.bin", RandomBytes(5000, 3));
    Encrypt("message.zip", "the text still matters", "data.bin");
    const CliRun run = Run({"decrypt", "message.zip", "--folder", "absent"});
    EXPECT_EQ(run.exitCode, 7); // output
    EXPECT_TRUE(run.err.contains(Text(Entry::kCannotWriteAppended).toUtf8()))
        << run.err.toStdString();
    EXPECT_EQ(run.out, "the text still matters\n");
    EXPECT_FALSE(QFileInfo::exists(Path("absent")));
}

TEST_F(CliTest, DigestMismatchStopsUnlessForced) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("work"));
    Write("changed.zip",
          MessageWithWrongDigest(Path("work"), "changed on the way", "data.bin", "appended data"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("received"));

    const CliRun stopped = Run({"decrypt", "changed.zip", "--folder", "received"});
    EXPECT_EQ(stopped.exitCode, 6);
    EXPECT_TRUE(stopped.out.isEmpty());
    EXPECT_TRUE(QDir(Path("received")).isEmpty());
    EXPECT_TRUE(stopped.err.contains(Text(Entry::kCliForceHint).toUtf8()))
        << stopped.err.toStdString();

    const CliRun forced = Run({"decrypt", "changed.zip", "--folder", "received", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(forced.out, "changed on the way\n");
    EXPECT_EQ(Read("received/data.bin"), "appended data");
}

// Every kind of failure has its exit status, prints no text and says why on standard error.
TEST_F(CliTest, ExitStatusTellsTheKindOfFailure) {
    Write("data.bin", RandomBytes(5000, 2));
    Encrypt("good.zip", "a message with a file", "data.bin");
    const QByteArray good = Read("good.zip");
    Write("empty.bin", "");
    Write("short.zip", good.left(10));
    Write("prefix-only.zip", good.left(static_cast<unsigned char>(good[11])));

    const char* key = "correct horse battery staple";
    // The limit counts bytes once encoded, after the blanks at both ends are dropped.
    const QString tooLong = QStringLiteral("  ") + QString(100000, QLatin1Char('a'));
    // One case a line reads best as a table.
    // clang-format off
    struct Case {
        const char* name;
        QStringList arguments;
        const char* key; // SEALPOST_KEY; nullptr: not set
        int status;
        Entry entry; // what standard error must say; Entry{}: not checked
    } cases[] = {
        {"no arguments", {}, key, 2, Entry::kCliUsage},
        {"unknown command", {"seal"}, key, 2, Entry::kCliUnknownCommand},
        {"unknown option", {"encrypt", "-o", "o.zip", "--textfile", "t"}, key, 2, Entry::kCliUnknownOption},
        {"option of another command", {"encrypt", "-o", "o.zip", "--force"}, key, 2, Entry::kCliNotForCommand},
        {"missing value", {"decrypt", "good.zip", "--folder"}, key, 2, Entry::kCliNeedsValue},
        {"empty path", {"encrypt", "-o", "o.zip", "--text", "t", "--append", ""}, key, 2, Entry::kCliNeedsValue},
        {"empty input", {"decrypt", ""}, key, 2, Entry::kCliNoInput},
        {"no output", {"encrypt", "--text", "t"}, key, 2, Entry::kCliNoOutput},
        {"surplus argument", {"decrypt", "good.zip", "other.zip"}, key, 2, Entry::kCliUnexpectedArgument},
        {"key on the command line", {"checksum", "--key", "correct horse battery"}, nullptr, 2, Entry::kCliKeyRefused},
        {"key as --key=", {"decrypt", "good.zip", "--key=correct horse battery"}, nullptr, 2, Entry::kCliKeyRefused},
        {"empty text", {"encrypt", "-o", "o.zip", "--text", "   "}, key, 2, Entry::kNoTextToEncrypt},
        {"key too short", {"checksum"}, "fifteen chars!!", 3, Entry::kCliKeyRule},
        {"key too long", {"checksum"}, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdefX", 3, Entry::kCliKeyRule},
        {"key characters without a byte", {"checksum"}, "secret key \u03b1\u03b2\u03b3 and more", 3, Entry::kKeyCharsWithoutByte},
        {"no key and no terminal", {"decrypt", "good.zip"}, nullptr, 3, Entry::kCliNoTerminal},
        {"unreadable key file", {"checksum", "--key-file", "absent.key"}, nullptr, 3, Entry::kCliKeyFileUnreadable},
        {"wrong key", {"decrypt", "good.zip"}, "zzzzzzzzzzzzzzzzzzzzzz", 3, Entry::kWrongKey},
        {"missing file to append", {"encrypt", "-o", "o.zip", "--text", "t", "--append", "absent"}, key, 4, Entry::kFileNotRead},
        {"empty file to append", {"encrypt", "-o", "o.zip", "--text", "t", "--append", "empty.bin"}, key, 4, Entry::kFileEmpty},
        {"text longer than a message holds", {"encrypt", "-o", "o.zip", "--text", tooLong}, key, 4, Entry::kTextTooLong},
        {"missing text file", {"encrypt", "-o", "o.zip", "--text-file", "absent.txt"}, key, 4, Entry::kCliTextFileUnreadable},
        {"missing input", {"decrypt", "absent.zip"}, key, 4, Entry::kReceivedFileUnreadable},
        {"input cut to 10 bytes", {"decrypt", "short.zip"}, key, 4, Entry::kNotAMessage},
        {"input of the prefix alone", {"decrypt", "prefix-only.zip"}, key, 4, Entry{}},
        {"output folder missing", {"encrypt", "-o", "absent/o.zip", "--text", "t"}, key, 7, Entry::kCannotWriteFile},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = env_;
        environment.remove("SEALPOST_KEY");
        if (c.key != nullptr) environment.insert("SEALPOST_KEY", QString::fromUtf8(c.key));
        const CliRun run = Run(c.arguments, QByteArray(), &environment);
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        if (c.entry != Entry{}) {
            EXPECT_TRUE(run.err.contains(Text(c.entry).left(40).toUtf8())) << run.err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(Path("o.zip")));
    }
    EXPECT_EQ(Read("good.zip"), good);
}

// Without its program text the tool cannot say anything else: it gives the loader's reason.
TEST_F(CliTest, MissingProgramTextIsAnEngineFailure) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("program"));
    for (const char* name : {"sealpost-cli", "libutilpack.so"})
        ASSERT_TRUE(QFile::copy(ProgramFolder() + "/" + name, Path("program/") + name));
    const CliRun run = RunCli({"--help"}, env_, dir_.path(), {}, Path("program/sealpost-cli"));
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.err.contains(ProgramTextLoadMessage(-1, Path("program/slp.dat")).toUtf8()))
        << run.err.toStdString();
}

TEST_F(CliTest, KeyPromptOnTerminalShowsNothingTyped) {
    QProcessEnvironment environment = env_;
    environment.remove("SEALPOST_KEY");
    const QByteArray prompt = Text(Entry::kCliKeyPrompt).toUtf8();

    // Typing mistakes are mended with Backspace and Ctrl-U before Enter.
    const TerminalRun typed = RunCliOnTerminal({"checksum"}, environment, prompt,
                                               "wrong\x15"
                                               "correct horse battery stapx\x7F"
                                               "le\r");
    EXPECT_EQ(typed.exitCode, 0) << typed.screen.toStdString();
    EXPECT_TRUE(typed.screen.contains(QByteArray::number(KeyChecksum(kKey))))
        << typed.screen.toStdString();
    EXPECT_FALSE(typed.screen.contains("horse")) << "the key was echoed";
    EXPECT_TRUE(typed.echoRestored);

    const TerminalRun cancelled = RunCliOnTerminal({"checksum"}, environment, prompt, "secr\x03");
    EXPECT_EQ(cancelled.exitCode, 1) << cancelled.screen.toStdString();
    EXPECT_TRUE(cancelled.screen.contains(Text(Entry::kCliKeyCancelled).toUtf8()));
    EXPECT_TRUE(cancelled.echoRestored);
}

// An output that exists and is not a regular file is refused before anything is written: the
// tool would otherwise put a regular file in place of a FIFO, a folder or a link to nothing.
TEST_F(CliTest, AnOutputThatIsNotARegularFileIsRefused) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    ASSERT_TRUE(QFile::link(Path("nothing-here"), Path("dangling")));
    ASSERT_TRUE(QFile::link(Path("fifo"), Path("link-to-fifo")));
    for (const char* output : {"fifo", "folder", "dangling", "link-to-fifo"}) {
        SCOPED_TRACE(output);
        const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System);
        const CliRun run = Run({"encrypt", "-o", output, "--text", "never written"});
        EXPECT_EQ(run.exitCode, 7) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(Text(Entry::kCliOutputNotAFile).toUtf8()))
            << run.err.toStdString();
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System), before);
    }
    struct stat info {};
    EXPECT_TRUE(::stat(QFile::encodeName(Path("fifo")).constData(), &info) == 0 &&
                S_ISFIFO(info.st_mode));
    EXPECT_FALSE(QFileInfo::exists(Path("nothing-here")));

    // A link to a regular file is written through, as before.
    Write("target.zip", "earlier");
    ASSERT_TRUE(QFile::link(Path("target.zip"), Path("link.zip")));
    EXPECT_EQ(Run({"encrypt", "-o", "link.zip", "--text", "through the link"}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(Path("link.zip")).isSymLink());
    EXPECT_EQ(Run({"decrypt", "target.zip"}).out, "through the link\n");
}

// Paths are bytes: one that is not UTF-8 cannot be named exactly by the pipelines, so it is
// refused, nothing is written and no other file is touched.
TEST_F(CliTest, APathThatIsNotUtf8IsRefusedAndNothingIsWritten) {
    Encrypt("good.zip", "a message");
    Write("k\u00e9y.txt", kKey.toUtf8());
    const char* scripts[] = {
        R"sh(encrypt -o "$(printf 'out\351.zip')" --text t)sh",
        R"sh(encrypt -o o.zip --text t --append "$(printf 'file\351')")sh",
        R"sh(encrypt -o o.zip --text-file "$(printf 'text\351')")sh",
        R"sh(decrypt "$(printf 'good\351.zip')")sh",
        R"sh(decrypt good.zip --folder "$(printf 'dir\351')")sh",
        R"sh(checksum --key-file="$(printf 'k\351y.txt')")sh",
    };
    const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries);
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const CliRun run = RunShell(QString::fromUtf8(script));
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(Text(Entry::kCliPathNotUtf8).toUtf8()))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries), before);
    }
}

// --text is read exactly as standard input is read: the same bytes give the same message,
// whether they are UTF-8 or Windows-1252.
TEST_F(CliTest, TextArgumentIsReadAsStandardInputIs) {
    for (const char* bytes : {"caf\\351 cr\\350me", "caf\\303\\251 \\342\\202\\254"}) {
        SCOPED_TRACE(bytes);
        const QString word = QStringLiteral("\"$(printf '%1')\"").arg(QString::fromUtf8(bytes));
        ASSERT_EQ(RunShell("encrypt -o argument.zip --text " + word).exitCode, 0);
        const CliRun printed = RunCli({"-c", QStringLiteral("printf '%1'").arg(bytes)}, env_,
                                      dir_.path(), {}, QStringLiteral("/bin/sh"));
        ASSERT_EQ(Run({"encrypt", "-o", "stdin.zip"}, printed.out).exitCode, 0);
        const CliRun fromArgument = Run({"decrypt", "argument.zip"});
        EXPECT_EQ(fromArgument.exitCode, 0);
        EXPECT_EQ(fromArgument.out, Run({"decrypt", "stdin.zip"}).out);
        EXPECT_FALSE(fromArgument.out.contains("\xEF\xBF\xBD")) << "a byte was replaced";
    }
}

// Characters the key rule would silently drop are refused; a key is composed before it counts,
// and a key file is UTF-8, with or without a byte-order mark, or refused.
TEST_F(CliTest, KeysThatWouldLoseCharactersAreRefused) {
    const QString checksum =
        QString::number(KeyChecksum(QStringLiteral("Café crème brûlée à la carte")));
    const struct {
        const char* name;
        QByteArray key; // SEALPOST_KEY, or the key file's bytes with keyFile
        bool keyFile;
        int status;
        Entry entry; // what standard error must say when refused; accepted: the same checksum
    } cases[] = {
        {"dashes", "correct–horse—battery", false, 3, Entry::kKeyCharsWithoutByte},
        {"letters with a low byte", "zażółć gęślą jaźń", false, 3, Entry::kKeyCharsWithoutByte},
        {"decomposed accents", "Cafe\u0301 cre\u0300me bru\u0302le\u0301e a\u0300 la carte", false,
         0, Entry{}},
        {"UTF-8 key file with BOM", "\uFEFFCafé crème brûlée à la carte\r\n", true, 0, Entry{}},
        {"UTF-16 key file", Utf16Bytes(QStringLiteral("\uFEFFCafé crème brûlée à la carte")), true,
         3, Entry::kCliKeyFileNotUtf8},
        {"Windows-1252 key file", QStringLiteral("Café crème brûlée à la carte").toLatin1(), true,
         3, Entry::kCliKeyFileNotUtf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = env_;
        QStringList arguments{"checksum"};
        if (c.keyFile) {
            Write("key.txt", c.key);
            arguments << "--key-file"
                      << "key.txt";
        } else {
            environment.insert("SEALPOST_KEY", QString::fromUtf8(c.key));
        }
        const CliRun run = Run(arguments, {}, &environment);
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        if (c.status == 0)
            EXPECT_EQ(QString::fromUtf8(run.out), checksum + "\n");
        else
            EXPECT_TRUE(run.err.contains(Text(c.entry).toUtf8())) << run.err.toStdString();
    }
}

// Outside a run the tool ends at once on a signal with 128 + its number (143 for SIGTERM), and
// the key prompt gives the terminal its echo back first.
TEST_F(CliTest, SignalAtTheKeyPromptRestoresTheTerminal) {
    QProcessEnvironment environment = env_;
    environment.remove("SEALPOST_KEY");
    for (const int signal : {SIGTERM, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(signal);
        const TerminalRun run = RunCliOnTerminal(
            {"checksum"}, environment, Text(Entry::kCliKeyPrompt).toUtf8(), "secr", signal);
        EXPECT_EQ(run.exitCode, 128 + signal) << run.screen.toStdString();
        EXPECT_TRUE(run.echoRestored);
    }
}

// Decrypted text on a terminal shows its control characters instead of obeying them; into a
// file or a pipe it goes byte for byte.
TEST_F(CliTest, ReceivedTextCannotSteerTheTerminal) {
    const QString text = QStringLiteral("red \x1B[31m title \x1B]0;x\x07 back\r over \u009B2J "
                                        "rlo \u202Etxt.exe\u202C\tnext\r\nEND");
    Encrypt("message.zip", text);
    EXPECT_EQ(Run({"decrypt", "message.zip"}).out, text.toUtf8() + '\n');

    const TerminalRun run = RunCliOnTerminal({"decrypt", Path("message.zip")}, env_, "END", "");
    EXPECT_EQ(run.exitCode, 0) << run.screen.toStdString();
    EXPECT_TRUE(
        run.screen.contains(QStringLiteral("red ^[[31m title ^[]0;x^G back^M over <U+009B>2J "
                                           "rlo <U+202E>txt.exe<U+202C>\tnext\r")
                                .toUtf8()))
        << run.screen.toStdString();
    for (const char* raw : {"\x1B", "\x07", "\xC2\x9B", "\xE2\x80\xAE"})
        EXPECT_FALSE(run.screen.contains(raw)) << QByteArray(raw).toHex().constData();
}

// A file-size limit (ulimit -f) below what a run writes fails the write instead of ending the
// tool: an output failure, with the system's reason and every temporary file removed.
TEST_F(CliTest, AFileSizeLimitIsAnOutputFailureWithNothingLeftBehind) {
    Write("large.bin", RandomBytes(2000000, 6));
    Encrypt("large.zip", "a large message", "large.bin");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("received"));
    const QStringList commands[] = {
        {"encrypt", "-o", "message.zip", "--text", "limited", "--append", "large.bin"},
        {"decrypt", "large.zip", "--folder", "received"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.front().toStdString());
        const CliRun run = RunCli(
            QStringList{"-c", "ulimit -f 1000 && exec \"$0\" \"$@\"", CliProgram()} + command, env_,
            dir_.path(), {}, QStringLiteral("/bin/sh"));
        EXPECT_EQ(run.exitCode, 7) << run.err.toStdString(); // output
        EXPECT_TRUE(run.err.contains(qPrintable(SystemErrorText(EFBIG)))) << run.err.toStdString();
        EXPECT_TRUE(
            QDir(Path("runtime")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
    EXPECT_FALSE(QFileInfo::exists(Path("message.zip")));
    EXPECT_TRUE(
        QDir(Path("received")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A reader that has gone away (| head) fails the write of the text: reported, not fatal.
TEST_F(CliTest, AStandardOutputWithoutReaderIsAnOutputFailure) {
    Encrypt("message.zip", "nobody reads this");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    QProcess process;
    process.setProcessEnvironment(env_);
    process.setWorkingDirectory(dir_.path());
    const int writeEnd = pipeEnds[1];
    process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    process.start(CliProgram(), {"decrypt", "message.zip"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ::close(writeEnd);
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 7) << err.toStdString();
    EXPECT_TRUE(err.contains(Text(Entry::kCliStdoutFailed).toUtf8())) << err.toStdString();
    EXPECT_TRUE(
        QDir(Path("runtime")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// A signal during a run stops it before the output is committed (128 + the signal, the earlier
// output kept, nothing left behind); one that comes after the commit lets the run finish with 0.
TEST_F(CliTest, SignalDuringARunCancelsItOrLetsItFinish) {
    Write("large.bin", RandomBytes(2000000, 4));
    Encrypt("message.zip", "earlier message");
    const QByteArray earlier = Read("message.zip");
    int stopped = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess process;
        process.setProcessEnvironment(env_);
        process.setWorkingDirectory(dir_.path());
        process.start(CliProgram(), {"encrypt", "-o", "message.zip", "--text", "later message",
                                     "--append", "large.bin"});
        ASSERT_TRUE(process.waitForStarted());
        // The run has begun once its temporary folder is there.
        for (int wait = 0; wait < 2000 && QDir(Runtime()).isEmpty(); ++wait) QThread::usleep(500);
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        if (process.exitCode() == 128 + signal) {
            ++stopped;
            EXPECT_EQ(Read("message.zip"), earlier);
        } else {
            ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_EQ(Run({"decrypt", "message.zip"}).out.left(14), "later message\n");
            Write("message.zip", earlier);
        }
        EXPECT_TRUE(
            QDir(Runtime()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
    // Caught at least once before the commit on this machine; the other outcome is just as right.
    RecordProperty("stopped", stopped);
}

// The tool hardens itself first thing: no core file of a process that holds a key.
TEST_F(CliTest, TheToolWritesNoCoreFile) {
    QProcess process;
    process.setProcessEnvironment(env_);
    process.setWorkingDirectory(dir_.path());
    // It waits for the message on standard input, long enough to be looked at.
    process.start(CliProgram(), {"encrypt", "-o", "o.zip"});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray limit;
    for (int wait = 0; wait < 500 && !limit.endsWith(" 0 0 bytes"); ++wait) {
        QThread::msleep(10);
        QFile limits(QStringLiteral("/proc/%1/limits").arg(process.processId()));
        if (!limits.open(QIODevice::ReadOnly)) break;
        for (const QByteArray& line : limits.readAll().split('\n'))
            if (line.startsWith("Max core file size")) limit = line.simplified();
    }
    process.closeWriteChannel();
    process.waitForFinished();
    EXPECT_EQ(limit, "Max core file size 0 0 bytes");
}

} // namespace

// An output that is an input of the same message would be replaced by its own ciphertext:
// refused before anything is read or written, under any name for the file.
TEST_F(CliTest, AnOutputThatIsAnInputIsRefused) {
    Write("notes.txt", "the only copy of the notes");
    ASSERT_TRUE(QFile::link(Path("notes.txt"), Path("link.zip")));
    const struct {
        const char* option;
        const char* output;
    } cases[] = {{"--text-file", "notes.txt"}, {"--append", "notes.txt"}, {"--append", "link.zip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.output);
        QStringList arguments{"encrypt", "-o", c.output, c.option, "notes.txt"};
        if (QString::fromLatin1(c.option) == "--append")
            arguments << "--text"
                      << "see the file";
        const CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(Text(Entry::kOutputIsAnInput).toUtf8()))
            << run.err.toStdString();
        EXPECT_EQ(Read("notes.txt"), "the only copy of the notes");
        EXPECT_TRUE(QFileInfo(Path("link.zip")).isSymLink());
    }
}

// The same rule as the window's for a link that another user planted in a sticky folder open
// to everyone, with the reason said.
TEST_F(CliTest, AForeignLinkInAStickySharedFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    ASSERT_TRUE(QDir(dir_.path()).mkdir("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("shared")).constData(), 01777), 0);
    Write("private.txt", "someone's private notes");
    ASSERT_TRUE(QFile::link(Path("private.txt"), Path("shared/out.zip")));
    ASSERT_EQ(::lchown(QFile::encodeName(Path("shared/out.zip")).constData(), 65534, 65534), 0);
    const CliRun run = Run({"encrypt", "-o", "shared/out.zip", "--text", "never written"});
    EXPECT_EQ(run.exitCode, 7) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(OutputPlaceFailure(OutputPlace::ForeignLink).text().toUtf8()))
        << run.err.toStdString();
    EXPECT_EQ(Read("private.txt"), "someone's private notes");
}

// A TMPDIR whose name is not UTF-8 is refused with the reason, not quietly replaced.
TEST_F(CliTest, ATmpdirThatIsNotUtf8IsRefused) {
    QProcessEnvironment environment = env_;
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const CliRun run = RunCli({"-c",
                               QStringLiteral("TMPDIR=$(printf '%s/caf\\351') exec \"$0\" encrypt "
                                              "-o out.zip --text hello")
                                   .arg(dir_.path()),
                               CliProgram()},
                              environment, dir_.path(), QByteArray(), QStringLiteral("/bin/sh"));
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(Text(Entry::kTmpdirNotUtf8).toUtf8())) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("out.zip")));
}
