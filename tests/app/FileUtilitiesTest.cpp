// File utilities: temporary names and folders, whole-file and text-line I/O, overwrite and
// deletion, the base folder and the file-name part of a path.
#include "bindings/Utilpack.h"
#include "files/FileIo.h"
#include "files/PathNames.h"
#include "files/TempBase.h"
#include "files/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;

// Opening with Truncate replaces any earlier content. A failed ASSERT here returns from this
// helper only, but it still marks the test as failed.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives a marker text instead of an empty array, so a failed comparison shows that the file could
// not be opened rather than that it was empty.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// lstat reports a link's own mode, not its target's. The mask keeps the permission, set-id and
// sticky bits, and a path that cannot be examined gives 0.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// chmod follows links, so the test only calls it on real files and folders.
void SetMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Root passes permission checks. Tests that rely on those checks skip when running as root, and
// tests that need chown or lchown run only as root.
bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// Each test gets a fresh temporary folder, which QTemporaryDir removes with its content when the
// fixture ends.
class FileUtilitiesTest : public ::testing::Test {
  protected:
    QString pathOf(const QString& name) const { return dir_.filePath(name); }
    QString folder() const { return dir_.path(); }

    QTemporaryDir dir_;
};

// --- NewTempFileName -------------------------------------------------------------------------

struct TempNameCase {
    // The name of the generated test, used by the instantiation's name function.
    const char* label;
    // Appended to the bare folder path: nothing, one slash or two.
    const char* folderSuffix;
    // The extension, given with or without its leading dot.
    const char* extension;
};

// Failure output shows the row by its name, not its bytes.
void PrintTo(const TempNameCase& c, std::ostream* os) {
    *os << c.label;
}

class NewTempFileNameTest : public FileUtilitiesTest,
                            public ::testing::WithParamInterface<TempNameCase> {
  protected:
    Utilpack utilpack_;
};

// temp01.plt is taken, so the first free number is 02, written with two digits. In every form of
// folder and extension, the name has exactly one slash and one dot, and an empty result text means
// success.
TEST_P(NewTempFileNameTest, TakesTheFirstFreeNumber) {
    WriteBytes(pathOf("temp01.plt"), "taken");
    QString name;
    const IoResult result = NewTempFileName(utilpack_, folder() + GetParam().folderSuffix, "temp",
                                            GetParam().extension, name, 0);
    EXPECT_EQ(name, folder() + "/temp02.plt");
    EXPECT_TRUE(result.text().isEmpty());
}

// Each row runs the same test under its own label.
INSTANTIATE_TEST_SUITE_P(FolderAndExtensionForms, NewTempFileNameTest,
                         ::testing::Values(TempNameCase{"BareFolder", "", "plt"},
                                           TempNameCase{"SeparatorAndDot", "/", ".plt"},
                                           TempNameCase{"DoubledSeparator", "//", "plt"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The name starts as "stale" to show that a failure clears it. The message quotes the folder with
// a trailing slash.
TEST_F(FileUtilitiesTest, NewTempFileNameReportsAMissingFolder) {
    Utilpack utilpack;
    QString name = "stale";
    const IoResult result = NewTempFileName(utilpack, pathOf("nothere"), "temp", "dec", name, 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(result.text(), pathOf("nothere") + "/ does not exist.");
}

// Numbers run from 01 to 99. With all of them taken, the search stops at the 99th and reports that
// name.
TEST_F(FileUtilitiesTest, NewTempFileNameGivesUpAfterTheNinetyNinthName) {
    for (int k = 1; k <= 99; ++k)
        WriteBytes(pathOf(QStringLiteral("temp%1.lop").arg(k, 2, 10, QLatin1Char('0'))), "x");
    Utilpack utilpack;
    QString name;
    const IoResult result = NewTempFileName(utilpack, folder(), "temp", "lop", name, 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(result.text(), "On 99th attempt, " + pathOf("temp99.lop") + " was not creatable.");
}

// --- Numbered folders and the temporary folder ----------------------------------------------

TEST_F(FileUtilitiesTest, MakeNumberedFolderIsPrivateAndSkipsEveryTakenName) {
    // A file, a folder and a dangling link take 001 to 003, so every kind of name counts as taken
    // and the new folder is 004, with mode 0700.
    WriteBytes(pathOf("base001"), "a file");
    ASSERT_TRUE(QDir(folder()).mkdir("base002"));
    // A dangling link is a name someone planted: it must not be followed or reused.
    ASSERT_EQ(::symlink("/nonexistent-target", QFile::encodeName(pathOf("base003")).constData()),
              0);

    QString made;
    ASSERT_TRUE(MakeNumberedFolder(folder() + "/", "base", TrailingSlash::With, made).ok());
    EXPECT_EQ(made, pathOf("base004") + "/");
    EXPECT_EQ(ModeOf(pathOf("base004")), 0700u);
    // The base here has no trailing slash and the first call's base had one, yet the numbering
    // goes on at 005. TrailingSlash decides only the form of the result.
    ASSERT_TRUE(MakeNumberedFolder(folder(), "base", TrailingSlash::Without, made).ok());
    EXPECT_EQ(made, pathOf("base005"));
}

// When the base folder is missing, the cause is reported as ENOENT and the output name is cleared.
TEST_F(FileUtilitiesTest, MakeNumberedFolderFailsWhereNothingCanBeCreated) {
    QString made;
    const IoResult result =
        MakeNumberedFolder(pathOf("missing"), "base", TrailingSlash::With, made);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.errorNumber(), ENOENT);
    EXPECT_EQ(made, "");
}

// The folder is named temp_slp plus three digits, with a trailing slash. Read-only files and a
// folder without write permission must all go, while the base folder stays.
TEST_F(FileUtilitiesTest, RemoveMsgTempFolderRemovesEverythingInsideIncludingReadOnly) {
    MessageTempFolder temp(folder());
    ASSERT_TRUE(temp.MakeMsgTempFolder().ok());
    const QString made = temp.path();
    ASSERT_EQ(made, pathOf("temp_slp001") + "/");
    WriteBytes(made + "temp01.plt", "plaintext");
    SetMode(made + "temp01.plt", 0400);
    ASSERT_TRUE(QDir(made).mkdir("inner"));
    WriteBytes(made + "inner/locked", "data");
    SetMode(made + "inner/locked", 0400);
    // The inner folder is made 0500 only after its file is written, since nothing could be created
    // in it afterwards.
    SetMode(made + "inner", 0500);

    temp.RemoveMsgTempFolder();
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(FolderExists(folder()));
}

// After the rename, made names the stranger's folder. Its file must survive, so removal must not
// go by the path alone.
TEST_F(FileUtilitiesTest, RemoveMsgTempFolderLeavesAFolderPutInPlaceOfItsOwn) {
    MessageTempFolder temp(folder());
    ASSERT_TRUE(temp.MakeMsgTempFolder().ok());
    const QString made = temp.path();
    // Someone swaps the folder for another one of the same name.
    ASSERT_TRUE(QDir().rename(made, pathOf("moved")));
    ASSERT_TRUE(QDir(folder()).mkdir("temp_slp001"));
    WriteBytes(made + "keep", "not ours");

    temp.RemoveMsgTempFolder();
    EXPECT_EQ(ReadBytes(made + "keep"), "not ours");
}

// A second MakeMsgTempFolder on the same object first removes the earlier folder with its file.
// The object's end removes the latest one.
TEST_F(FileUtilitiesTest, TheNextOperationAndTheOwnersEndRemoveTheLatestFolder) {
    QString first;
    QString second;
    {
        MessageTempFolder temp(folder());
        ASSERT_TRUE(temp.MakeMsgTempFolder().ok());
        first = temp.path();
        WriteBytes(first + "temp01.plt", "left by a stopped operation");
        ASSERT_TRUE(temp.MakeMsgTempFolder().ok());
        second = temp.path();
        // The freed number may be taken again, but nothing of the old folder is left.
        EXPECT_FALSE(QFileInfo::exists(first + "temp01.plt"));
        EXPECT_TRUE(FolderExists(second));
        // Exactly one entry in the base shows that the first folder is gone, not just emptied.
        EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(second));
}

// Files take every name from temp_slp001 to temp_slp999. The fallback must still be a private
// folder of the same prefix, must be removed at the end, and must leave the planted names and
// other files alone.
TEST_F(FileUtilitiesTest, WithEveryNumberTakenAPrivateFolderServesAndTheBaseStays) {
    // Anyone may plant the 999 names in a shared base folder.
    for (int k = 1; k <= 999; ++k)
        WriteBytes(pathOf(QStringLiteral("temp_slp%1").arg(k, 3, 10, QLatin1Char('0'))), "");
    WriteBytes(pathOf("marker"), "stay");
    QString made;
    {
        MessageTempFolder temp(folder());
        ASSERT_TRUE(temp.MakeMsgTempFolder().ok());
        made = temp.path();
        // The fallback name begins with "temp_slp-", which cannot clash with the three-digit
        // names.
        EXPECT_TRUE(made.startsWith(folder() + "/temp_slp-")) << made.toStdString();
        EXPECT_TRUE(made.endsWith('/'));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        WriteBytes(made + "temp01.plt", "plaintext");
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(ReadBytes(pathOf("marker")), "stay");
    EXPECT_TRUE(FileExists(pathOf("temp_slp999")));
}

// --- Whole files ------------------------------------------------------------------------------

struct ReadLimitCase {
    // A limit of 0 or below reads the whole file.
    const char* label;
    qint64 limit;
    QByteArray expected;
};

void PrintTo(const ReadLimitCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadFileToStringTest : public FileUtilitiesTest,
                             public ::testing::WithParamInterface<ReadLimitCase> {};

// data starts as "old" to show that the read replaces its content rather than adding to it.
TEST_P(ReadFileToStringTest, ReadsUpToTheLimit) {
    WriteBytes(pathOf("ten"), "0123456789");
    QByteArray data = "old";
    const IoResult result = ReadFileToString(pathOf("ten"), data, GetParam().limit);
    EXPECT_EQ(data, GetParam().expected);
    EXPECT_TRUE(result.text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Limits, ReadFileToStringTest,
                         ::testing::Values(ReadLimitCase{"ZeroMeansAll", 0, "0123456789"},
                                           ReadLimitCase{"NegativeMeansAll", -1, "0123456789"},
                                           ReadLimitCase{"BelowTheSize", 4, "0123"},
                                           ReadLimitCase{"TheSize", 10, "0123456789"},
                                           ReadLimitCase{"AboveTheSize", 11, "0123456789"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The file goes behind what data holds, in storage of its own with room for the extra bytes;
// a copy that shares data's storage keeps the old bytes.
TEST_F(FileUtilitiesTest, AppendFileToStringPutsTheFileBehindTheData) {
    WriteBytes(pathOf("ten"), "0123456789");
    WriteBytes(pathOf("empty"), "");
    const struct {
        const char* label;
        QByteArray data;
        const char* file;
        qint64 extra;
        QByteArray expected;
    } cases[] = {
        {"behind a header", "head:", "ten", 32, "head:0123456789"},
        {"into nothing", QByteArray(), "ten", 0, "0123456789"},
        {"an empty file", "head:", "empty", 0, "head:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray data = c.data;
        // shared is taken before the call, so it shares data's storage when the call starts.
        const QByteArray shared = data;
        ASSERT_TRUE(AppendFileToString(pathOf(c.file), data, c.extra));
        EXPECT_EQ(data, c.expected);
        // For example, "head:0123456789" is 15 bytes and extra is 32, so the capacity must be at
        // least 47.
        EXPECT_GE(data.capacity(), data.size() + c.extra);
        EXPECT_EQ(shared, c.data);
    }
}

// With a limit the bytes actually read decide, not the size the file gave: a file of the limit
// is taken, one byte more is refused, and a file whose size says 0 (as /proc's do) is read to
// its end and judged by what came.
TEST_F(FileUtilitiesTest, AppendFileToStringWithALimitJudgesTheBytesRead) {
    // ten holds exactly 10 bytes. The status file is read once here so its size and start are
    // known.
    WriteBytes(pathOf("ten"), "0123456789");
    QByteArray status;
    {
        QFile proc(QStringLiteral("/proc/self/status"));
        ASSERT_TRUE(proc.open(QIODevice::ReadOnly));
        status = proc.readAll();
    }
    // More than 64 bytes makes sure the 64-byte case really goes over its limit.
    ASSERT_GT(status.size(), 64);
    const struct {
        const char* label;
        QString path;
        qint64 most;
        bool taken;
    } cases[] = {
        {"exactly the limit", pathOf("ten"), 10, true},
        {"one byte above it", pathOf("ten"), 9, false},
        {"a size of 0 that holds more than the limit", QStringLiteral("/proc/self/status"), 64,
         false},
        {"a size of 0 within the limit", QStringLiteral("/proc/self/status"), 1 << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray data = "head:";
        // The third argument, extra, is 0, and the fourth is the most bytes to take.
        const IoResult read = AppendFileToString(c.path, data, 0, c.most);
        // A refusal must give EFBIG and leave data as it was.
        if (!c.taken) {
            EXPECT_EQ(read.errorNumber(), EFBIG);
            EXPECT_EQ(data, "head:");
            continue;
        }
        ASSERT_TRUE(read) << read.text().toStdString();
        if (c.path == pathOf("ten"))
            EXPECT_EQ(data, "head:0123456789");
        else
            EXPECT_TRUE(data.startsWith("head:" + status.left(10))) << data.left(40).constData();
    }
}

TEST_F(FileUtilitiesTest, ReadsFailWithTheReasonAndLeaveTheDataAlone) {
    // A named pipe without a writer would block a read for ever; it is refused at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf("pipe")).constData(), 0600), 0);
    // Each failure text is the system's message for that cause.
    const struct {
        QString path;
        const char* failure;
    } cases[] = {
        {pathOf("missing"), "No such file or directory"},
        {folder(), "Is a directory"},
        {pathOf("pipe"), "Operation not permitted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray data = "kept";
        EXPECT_EQ(ReadFileToString(c.path, data).text(), c.failure);
        EXPECT_EQ(data, "kept");
        EXPECT_EQ(AppendFileToString(c.path, data).text(), c.failure);
        EXPECT_EQ(data, "kept");
        // Both fields start with stale values to show that a failed read resets the text.
        TextLines lines{"stale", -1};
        EXPECT_EQ(ReadTextLines(c.path, lines, EmptyLines::Keep, 0).text(), c.failure);
        // Unlike the byte functions, ReadTextLines clears its text on failure.
        EXPECT_EQ(lines.text, "");
    }
}

// Shorter content replaces longer content with nothing of it left. The two parts are written back
// to back, and the second part may be left out.
TEST_F(FileUtilitiesTest, WriteStringsToFileTruncatesAndWritesBothParts) {
    WriteBytes(pathOf("out"), "a much longer previous content");
    EXPECT_EQ(WriteStringsToFile("PK", pathOf("out"), "cipher").text(), "");
    EXPECT_EQ(ReadBytes(pathOf("out")), "PKcipher");
    EXPECT_EQ(WriteStringsToFile("only", pathOf("out")).text(), "");
    EXPECT_EQ(ReadBytes(pathOf("out")), "only");
}

// An empty first part is refused even when the second part has bytes, and the file keeps its old
// content.
TEST_F(FileUtilitiesTest, WriteStringsToFileRefusesNothingAndReportsFailures) {
    WriteBytes(pathOf("out"), "unchanged");
    EXPECT_EQ(WriteStringsToFile("", pathOf("out"), "second").text(), "Nothing to write.");
    EXPECT_EQ(ReadBytes(pathOf("out")), "unchanged");
    // A missing folder gives both the system's text and the error number.
    const IoResult missing = WriteStringsToFile("x", pathOf("missing/out"));
    EXPECT_EQ(missing.text(), "No such file or directory");
    EXPECT_EQ(missing.errorNumber(), ENOENT);
    EXPECT_EQ(WriteStringsToFile("x", folder()).text(), "Is a directory");
}

// --- Text lines -------------------------------------------------------------------------------

QByteArray NumberedLines(int count, const char* lineEnd) {
    // For example, NumberedLines(2, "\r\n") gives "line1\r\nline2\r\n".
    QByteArray text;
    for (int i = 1; i <= count; ++i) text += "line" + QByteArray::number(i) + lineEnd;
    return text;
}

// expected holds the lines joined by CRLF, without a break after the last line. count is the
// number of lines read.
struct TextLinesCase {
    const char* label;
    QByteArray content;
    EmptyLines empty;
    int most;
    QByteArray expected;
    int count;
};

void PrintTo(const TextLinesCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadTextLinesTest : public FileUtilitiesTest,
                          public ::testing::WithParamInterface<TextLinesCase> {};

// Success must give error number 0 as well as an empty text.
TEST_P(ReadTextLinesTest, SplitsAtCarriageReturns) {
    const TextLinesCase& c = GetParam();
    WriteBytes(pathOf("text"), c.content);
    TextLines lines{"stale", -1};
    const IoResult result = ReadTextLines(pathOf("text"), lines, c.empty, c.most);
    EXPECT_EQ(lines.text, c.expected);
    EXPECT_EQ(lines.count, c.count);
    EXPECT_EQ(result.errorNumber(), 0);
    EXPECT_TRUE(result.text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTextLinesTest,
    ::testing::Values(
        TextLinesCase{"LeadingEmptyLinesCounted", "\r\n\r\nabc\r\n", EmptyLines::Keep, 0, "abc", 3},
        TextLinesCase{"LeadingEmptyLinesSkipped", "\r\n\r\nabc\r\n", EmptyLines::Skip, 0, "abc", 1},
        TextLinesCase{"InnerAndTrailingEmptyLinesKept", "abc\r\n\r\ndef\r\n\r\n", EmptyLines::Keep,
                      0, "abc\r\n\r\ndef\r\n", 4},
        TextLinesCase{"MostTen", NumberedLines(25, "\r\n"), EmptyLines::Keep, 10,
                      NumberedLines(10, "\r\n").chopped(2), 10},
        TextLinesCase{"CarriageReturnsOnly", "a\rb\rc", EmptyLines::Keep, 0, "a\r\nb\r\nc", 3},
        TextLinesCase{"LineFeedIsNoBreak", "a\nb\r\nc\n", EmptyLines::Keep, 0, "a\nb\r\nc\n", 2},
        TextLinesCase{"EmptyFile", "", EmptyLines::Keep, 0, "", 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The error number is ENOENT, besides its text, and the text stays empty.
TEST_F(FileUtilitiesTest, ReadTextLinesReportsTheErrorAndItsNumber) {
    TextLines lines;
    const IoResult result = ReadTextLines(pathOf("missing"), lines, EmptyLines::Keep, 0);
    EXPECT_EQ(lines.text, "");
    EXPECT_EQ(result.text(), "No such file or directory");
    EXPECT_EQ(result.errorNumber(), ENOENT);
}

// Only 7 bytes are read, so "abc", then the cut "de", make two lines; the LF after "def" is never
// reached.
TEST_F(FileUtilitiesTest, ReadTextLinesLooksNoFurtherThanTheByteLimit) {
    WriteBytes(pathOf("text"), "abc\r\ndef\nghi");
    TextLines lines;
    ASSERT_TRUE(ReadTextLines(pathOf("text"), lines, EmptyLines::Keep, 0, 7));
    EXPECT_EQ(lines.text, "abc\r\nde");
    EXPECT_EQ(lines.count, 2);
}

// WriteTextFile adds one CRLF after the text. Reading back drops the final break, so the original
// text returns, tab and empty lines included.
TEST_F(FileUtilitiesTest, WriteTextFileRoundTripsThroughReadTextLines) {
    const QByteArray text = "first\r\n\r\nthird\twith tab\r\n\r\n";
    ASSERT_EQ(WriteTextFile(text, pathOf("saved.txt")).text(), "");
    EXPECT_EQ(ReadBytes(pathOf("saved.txt")), text + "\r\n");
    TextLines lines;
    ASSERT_TRUE(ReadTextLines(pathOf("saved.txt"), lines, EmptyLines::Keep, 0));
    EXPECT_EQ(lines.text, text);
    EXPECT_EQ(WriteTextFile(text, pathOf("missing/saved.txt")).text(), "No such file or directory");
}

// --- Overwrite, delete, exists ----------------------------------------------------------------

TEST_F(FileUtilitiesTest, OverwriteFileHonoursTheReadOnlyState) {
    // The 5000-byte file is made read-only. What the number 3 passed to OverwriteFile controls is
    // not checked here.
    Utilpack utilpack;
    const QByteArray original(5000, 'A');
    WriteBytes(pathOf("plain"), original);
    SetMode(pathOf("plain"), 0400);

    // Refuse leaves both the content and the mode as they were.
    EXPECT_FALSE(
        OverwriteFile(utilpack, pathOf("plain"), 3, ReadOnlyFiles::Refuse, ClusterSlack::Leave));
    EXPECT_EQ(ReadBytes(pathOf("plain")), original);
    EXPECT_EQ(ModeOf(pathOf("plain")), 0400u);

    // MakeWritable gives the owner write permission. The file keeps its size but its bytes change.
    EXPECT_TRUE(OverwriteFile(utilpack, pathOf("plain"), 3, ReadOnlyFiles::MakeWritable,
                              ClusterSlack::Overwrite));
    EXPECT_EQ(ModeOf(pathOf("plain")) & S_IWUSR, S_IWUSR);
    const QByteArray after = ReadBytes(pathOf("plain"));
    EXPECT_EQ(after.size(), original.size());
    EXPECT_NE(after, original);

    // A missing file is a failure here, unlike in KillFile.
    EXPECT_FALSE(OverwriteFile(utilpack, pathOf("missing"), 3, ReadOnlyFiles::MakeWritable,
                               ClusterSlack::Leave));
}

// A read-only file is deleted, and a missing one counts as done.
TEST_F(FileUtilitiesTest, KillFileDeletesReadOnlyFilesAndTakesMissingOnesAsDone) {
    WriteBytes(pathOf("locked"), "secret");
    SetMode(pathOf("locked"), 0444);
    EXPECT_TRUE(KillFile(pathOf("locked"), ReadOnlyFiles::MakeWritable, 0));
    EXPECT_FALSE(QFileInfo::exists(pathOf("locked")));
    EXPECT_TRUE(KillFile(pathOf("missing"), ReadOnlyFiles::MakeWritable, 0));

    // A link goes, and the read-only file it points to keeps its permissions.
    WriteBytes(pathOf("target"), "elsewhere");
    SetMode(pathOf("target"), 0444);
    ASSERT_TRUE(QFile::link(pathOf("target"), pathOf("link")));
    // The link itself is removed, and MakeWritable is not applied through it to the target, which
    // keeps its 0444.
    EXPECT_TRUE(KillFile(pathOf("link"), ReadOnlyFiles::MakeWritable, 0));
    EXPECT_FALSE(QFileInfo(pathOf("link")).isSymLink());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pathOf("target")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// The folder's mode 0500 keeps the file from being deleted, so KillFile must report false.
TEST_F(FileUtilitiesTest, KillFileReportsAFileThatStays) {
    if (RunningAsRoot()) GTEST_SKIP() << "root deletes from a read-only folder";
    ASSERT_TRUE(QDir(folder()).mkdir("sealed"));
    WriteBytes(pathOf("sealed/file"), "x");
    SetMode(pathOf("sealed"), 0500);
    EXPECT_FALSE(KillFile(pathOf("sealed/file"), ReadOnlyFiles::MakeWritable, 0));
    // The mode is restored before the checks so the fixture can remove the folder afterwards.
    SetMode(pathOf("sealed"), 0700);
    EXPECT_TRUE(QFileInfo::exists(pathOf("sealed/file")));
}

// FolderExists ignores spaces around the path. An empty path, a missing path or the other kind of
// entry gives false.
TEST_F(FileUtilitiesTest, FileExistsOnlyForFiles) {
    WriteBytes(pathOf("file"), "x");
    EXPECT_TRUE(FileExists(pathOf("file")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(folder()));
    EXPECT_FALSE(FileExists(pathOf("missing")));
    EXPECT_TRUE(FolderExists("  " + folder() + " "));
    EXPECT_FALSE(FolderExists(pathOf("file")));
    EXPECT_FALSE(FolderExists(""));
}

// --- Base folder and file-system figures ------------------------------------------------------

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnvironment {
  public:
    // saved_ is set only if the variable existed, so the end can tell a variable that was unset
    // from one set to an empty value.
    ScopedEnvironment(const char* name, const QString& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
        qputenv(name, QFile::encodeName(value));
    }
    // Restores the old value, or unsets a variable that did not exist before.
    ~ScopedEnvironment() {
        if (saved_) {
            qputenv(name_, *saved_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    // Empty when the variable was unset at construction.
    std::optional<QByteArray> saved_;
};

// A folder of this test's own on a file system in memory, or "" where there is none.
class MemoryFolder {
  public:
    // QTemporaryDir replaces the Xs with a unique part. path_ is set only when statfs reports
    // tmpfs, so callers skip where /dev/shm is missing or on disk.
    MemoryFolder() : dir_(QStringLiteral("/dev/shm/sealpost-test-XXXXXX")) {
        struct statfs info {};
        constexpr unsigned long kTmpfs = 0x01021994;
        if (dir_.isValid() && ::statfs(QFile::encodeName(dir_.path()).constData(), &info) == 0 &&
            static_cast<unsigned long>(info.f_type) == kTmpfs)
            path_ = dir_.path();
    }
    const QString& path() const { return path_; }

  private:
    QTemporaryDir dir_;
    QString path_;
};

// Plaintext goes to a folder in memory when there is one that is private enough, whatever
// comes first in the order; a disk only when none is, and then the caller is told.
TEST_F(FileUtilitiesTest, ChooseTempBasePrefersMemoryThenTheOrder) {
    // Two disk folders and one memory folder serve as candidates in the cases below.
    const MemoryFolder memory;
    if (memory.path().isEmpty()) GTEST_SKIP() << "no tmpfs at /dev/shm";
    ASSERT_TRUE(QDir(folder()).mkdir("disk1"));
    ASSERT_TRUE(QDir(folder()).mkdir("disk2"));
    ASSERT_TRUE(QDir(memory.path()).mkdir("mem"));
    const QByteArray disk1 = QFile::encodeName(pathOf("disk1"));
    const QByteArray disk2 = QFile::encodeName(pathOf("disk2"));
    const QByteArray mem = QFile::encodeName(memory.path() + "/mem");
    struct Case {
        const char* label;
        QList<QByteArray> candidates;
        QByteArray expected;
        bool onDisk;
    };
    // A memory folder wins even after a disk, and comes back without its slash. A disk is taken
    // only when no memory folder is usable, and then onDisk is set. Empty, missing and relative
    // entries are passed over, and with nothing usable the folder is empty and onDisk false.
    const Case cases[] = {
        {"memory after a disk", {disk1, mem}, mem, false},
        {"memory first, with a slash", {mem + "/", disk1}, mem, false},
        {"no memory: the first disk", {QByteArray(), disk1 + "/", disk2}, disk1, true},
        {"missing and relative folders are passed over",
         {"/no/such/folder", "disk2", mem},
         mem,
         false},
        {"nothing usable", {"/no/such/folder"}, QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempBase base = ChooseTempBase(c.candidates);
        EXPECT_EQ(base.folder, QFile::decodeName(c.expected));
        EXPECT_EQ(base.onDisk, c.onDisk);
        EXPECT_FALSE(base.tmpdirNotUtf8);
    }
}

// Another user's folder that others may write in without the sticky bit could see the
// temporary folders renamed away: it is passed over; a sticky one like /tmp is fine.
TEST_F(FileUtilitiesTest, ChooseTempBasePassesOverAForeignSharedFolderWithoutTheStickyBit) {
    // Both folders are given to the other user, which only root can do.
    if (!RunningAsRoot()) GTEST_SKIP() << "giving a folder to another user needs root";
    constexpr uid_t kOtherUser = 65534; // nobody
    // "open" comes first but is passed over, and "sticky" is chosen.
    for (const char* name : {"open", "sticky"}) {
        ASSERT_TRUE(QDir(folder()).mkdir(name));
        ASSERT_EQ(::chown(QFile::encodeName(pathOf(name)).constData(), kOtherUser, kOtherUser), 0);
    }
    SetMode(pathOf("open"), 0777);
    SetMode(pathOf("sticky"), 01777);
    const TempBase base =
        ChooseTempBase({QFile::encodeName(pathOf("open")), QFile::encodeName(pathOf("sticky"))});
    EXPECT_EQ(base.folder, pathOf("sticky"));
}

// Each scope sets both variables and restores them at its end.
TEST_F(FileUtilitiesTest, ChooseTempBaseReadsTheEnvironmentAndRefusesATmpdirThatIsNotUtf8) {
    const MemoryFolder memory;
    if (memory.path().isEmpty()) GTEST_SKIP() << "no tmpfs at /dev/shm";
    ASSERT_TRUE(QDir(folder()).mkdir("runtime"));
    {
        // The runtime folder lies on a disk here: TMPDIR in memory comes first.
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", pathOf("runtime"));
        ScopedEnvironment tmpdir("TMPDIR", memory.path() + "/");
        // TMPDIR's trailing slash is dropped in the result.
        EXPECT_EQ(TempBaseFolder(), memory.path());
    }
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", memory.path());
        ScopedEnvironment tmpdir("TMPDIR", pathOf("runtime"));
        // Here XDG_RUNTIME_DIR is the one in memory, and it wins over a TMPDIR on disk.
        EXPECT_EQ(TempBaseFolder(), memory.path());
    }
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
        ScopedEnvironment tmpdir("TMPDIR", "");
        // The raw byte 0xE9 is set directly instead of through ScopedEnvironment, which takes a
        // QString. The scoped object still restores TMPDIR at the end.
        qputenv("TMPDIR", QFile::encodeName(folder()) + "/caf\xe9");
        const TempBase base = ChooseTempBase();
        EXPECT_TRUE(base.tmpdirNotUtf8);
        EXPECT_EQ(base.folder, "");
        // A base refused for its encoding gives a MessageTempFolder that makes nothing, holds
        // nothing and reports the refusal.
        MessageTempFolder temp(base);
        EXPECT_FALSE(temp.MakeMsgTempFolder().ok());
        EXPECT_EQ(temp.path(), "");
        EXPECT_FALSE(temp.held());
        EXPECT_TRUE(temp.tmpdirRefused());
    }
}

// An existing folder gives a cluster size between 512 and 65536 bytes and a free-byte count of 0
// or more.
TEST_F(FileUtilitiesTest, DriveClusterSizeOfAFolderAndOfNothing) {
    DriveSpace space;
    ASSERT_TRUE(DriveClusterSize(folder(), space));
    EXPECT_GE(space.clusterSize, 512);
    EXPECT_LE(space.clusterSize, 65536);
    EXPECT_GE(space.freeBytes, 0.0);

    // On failure, both figures are set to -1 along with ENOENT.
    EXPECT_EQ(DriveClusterSize(pathOf("missing"), space).errorNumber(), ENOENT);
    EXPECT_EQ(space.clusterSize, -1);
    EXPECT_EQ(space.freeBytes, -1.0);
}

// --- File name of a path ----------------------------------------------------------------------

TEST(FileNameOfPathTest, TakesTheTextAfterTheLastSlash) {
    // The name is the text after the last slash. A path without a slash, or one ending in a slash,
    // gives an empty name, and Lower affects only the name.
    struct Case {
        const char* path;
        NameCase nameCase;
        QString expected;
    };
    const Case cases[] = {
        {"/data/Report.TXT", NameCase::Lower, "report.txt"},
        {"/data/Report.TXT", NameCase::AsWritten, "Report.TXT"},
        {"report.txt", NameCase::Lower, ""},
        {"/data/", NameCase::Lower, ""},
        {"/home/ÀÉ/ÀÉÎÕÜ.DOC", NameCase::Lower, "àéîõü.doc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameOfPath(QString::fromUtf8(c.path), c.nameCase), c.expected) << c.path;
}

} // namespace

// What a killed run leaves: its folder and files, no lock. Old enough, it is overwritten and
// removed at the next start; a folder another run holds, a young one, a link and other names
// stay.
TEST_F(FileUtilitiesTest, StaleTemporaryFoldersOfKilledRunsAreWipedAndRemoved) {
    // Each folder that should go is aged one hour. The count of removed folders and what remains
    // show which rules held.
    Utilpack utilpack;
    // Sets the modification time an hour back and leaves the access time alone. A failed ASSERT
    // returns from the lambda only.
    const auto age = [](const QString& path) {
        const struct timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
    };
    // A folder left by a killed run; a hard link elsewhere shows what became of its file.
    ASSERT_TRUE(QDir(folder()).mkdir("temp_slp004"));
    // The hard link shares the file's content. If the file was overwritten before its name was
    // removed, witness no longer holds the plaintext.
    WriteBytes(pathOf("temp_slp004/temp01.plt"), "plaintext left behind");
    ASSERT_EQ(::link(QFile::encodeName(pathOf("temp_slp004/temp01.plt")).constData(),
                     QFile::encodeName(pathOf("witness")).constData()),
              0);
    // The folder is aged after its file is made, since creating the file updates the folder's
    // time.
    age(pathOf("temp_slp004"));
    // A run still at work holds its folder.
    MessageTempFolder running(folder());
    ASSERT_TRUE(running.MakeMsgTempFolder().ok());
    const QString busy = running.path();
    WriteBytes(busy + "temp01.plt", "in use");
    // busy is old enough too, so only its lock can keep it.
    age(busy);
    // A folder just made by a run that has not locked it yet.
    ASSERT_TRUE(QDir(folder()).mkdir("temp_slp007"));
    // Names that are not ours, and a link.
    ASSERT_TRUE(QDir(folder()).mkdir("temp_slpx"));
    // Old, but the name is not temp_slp with three digits.
    age(pathOf("temp_slpx"));
    // A link with a valid name that points to an old folder must be neither followed nor removed.
    ASSERT_TRUE(QFile::link(pathOf("temp_slpx"), pathOf("temp_slp008")));

    // Only temp_slp004 is removed, so the count is 1.
    EXPECT_EQ(RemoveStaleTempFolders(utilpack, folder()), 1);
    EXPECT_FALSE(QFileInfo::exists(pathOf("temp_slp004")));
    EXPECT_NE(ReadBytes(pathOf("witness")), "plaintext left behind") << "deleted unwiped";
    EXPECT_EQ(ReadBytes(busy + "temp01.plt"), "in use");
    EXPECT_TRUE(FolderExists(pathOf("temp_slp007")));
    EXPECT_TRUE(FolderExists(pathOf("temp_slpx")));
    EXPECT_TRUE(QFileInfo(pathOf("temp_slp008")).isSymLink());
}

TEST_F(FileUtilitiesTest, TemporaryFilesAreTheOwnersAlone) {
    const QString path = pathOf("temp01.plt");
    ASSERT_TRUE(WriteStringsToFile("plaintext", path));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// --- Files kept by descriptor -----------------------------------------------------------------

class HeldFileTest : public FileUtilitiesTest {
  protected:
    // If the folder cannot be opened, the fatal failure in SetUp keeps the test body from running.
    void SetUp() override {
        folderFd_ = outside::UniqueFd(
            ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folderFd_);
    }
    outside::UniqueFd folderFd_;
};

// A name that exists in any form, a link to a file included, is never opened.
TEST_F(HeldFileTest, CreateTakesOnlyANewName) {
    // Three names already exist: a file, a link to a file and a dangling link.
    WriteBytes(pathOf("victim"), "not to be touched");
    WriteBytes(pathOf("file"), "");
    ASSERT_TRUE(QFile::link(pathOf("victim"), pathOf("link")));
    ASSERT_TRUE(QFile::link(pathOf("nowhere"), pathOf("dangling")));
    for (const char* name : {"file", "link", "dangling"}) {
        HeldFile held;
        // Each one must give EEXIST and leave nothing open.
        EXPECT_EQ(held.Create(folderFd_.get(), folder(), name).errorNumber(), EEXIST) << name;
        EXPECT_FALSE(held.isOpen());
    }
    EXPECT_EQ(ReadBytes(pathOf("victim")), "not to be touched");
    // The dangling link's target must not be created through it.
    EXPECT_FALSE(QFileInfo::exists(pathOf("nowhere")));

    HeldFile held;
    // The folder's trailing slash does not double in the path, and the new file has mode 0600.
    ASSERT_TRUE(held.Create(folderFd_.get(), folder() + "/", "new"));
    EXPECT_EQ(held.path(), pathOf("new"));
    EXPECT_EQ(ModeOf(pathOf("new")), 0600u);
}

// Once made, the file is reached through its descriptor alone: a link put at its name later
// is neither written nor read through, nor deleted.
TEST_F(HeldFileTest, ANameSwappedForALinkIsNeverUsed) {
    WriteBytes(pathOf("victim"), "not to be touched");
    HeldFile held;
    ASSERT_TRUE(held.Create(folderFd_.get(), folder(), "temp01.plt"));
    // The file keeps its content under "moved", and the link now stands at its old name.
    ASSERT_TRUE(QFile::rename(pathOf("temp01.plt"), pathOf("moved")));
    ASSERT_TRUE(QFile::link(pathOf("victim"), pathOf("temp01.plt")));
    EXPECT_FALSE(held.StillNamed());

    const QByteArray first("plaintext");
    const QByteArray second("+digest");
    ASSERT_TRUE(WriteStringsToFile(first, held, second));
    QByteArray back;
    ASSERT_TRUE(held.ReadAll(back));
    EXPECT_EQ(back, "plaintext+digest");
    // 16 bytes: "plaintext" is 9 and "+digest" 7.
    EXPECT_EQ(held.size(), 16);
    // The library path names the file itself, wherever its name went.
    EXPECT_EQ(ReadBytes(held.libraryPath()), "plaintext+digest");
    // Unlink succeeds, yet "moved" and the planted link both remain, so a name that no longer
    // leads to the file is not removed.
    EXPECT_TRUE(held.Unlink());

    EXPECT_EQ(ReadBytes(pathOf("victim")), "not to be touched");
    EXPECT_EQ(ReadBytes(pathOf("moved")), "plaintext+digest");
    EXPECT_TRUE(QFileInfo(pathOf("temp01.plt")).isSymLink());
}

TEST_F(HeldFileTest, CreateTempFileTakesTheFirstFreeNumberAndNothingOutsideAHeldFolder) {
    // temp01.plt is taken, so the file made in the held folder is temp02.plt.
    Utilpack utilpack;
    WriteBytes(pathOf("temp01.plt"), "taken");
    HeldFile held;
    ASSERT_TRUE(CreateTempFile(utilpack, folderFd_.get(), folder(), "temp", "plt", held, 0));
    EXPECT_EQ(held.path(), pathOf("temp02.plt"));

    // A temporary folder that could not be made leaves nothing to make files in: the base
    // folder itself is never used instead.
    MessageTempFolder temp(pathOf("missing"));
    const IoResult made = temp.MakeMsgTempFolder();
    EXPECT_FALSE(made.ok());
    EXPECT_EQ(made.errorNumber(), ENOENT);
    EXPECT_EQ(temp.path(), "");
    EXPECT_FALSE(temp.held());
    // Without a folder there is also no descriptor, so no file can be made through fd().
    EXPECT_EQ(temp.fd(), -1);
}

// The folder is locked before it takes its working name, so no other run's clean-up can take
// it for a killed run's folder; nothing of the unlisted name it was made under is left.
TEST_F(FileUtilitiesTest, TheTemporaryFolderIsHeldFromTheMomentItHasItsName) {
    MessageTempFolder temp(folder());
    ASSERT_TRUE(temp.MakeMsgTempFolder().ok());
    const QString made = temp.path();
    ASSERT_EQ(made, pathOf("temp_slp001") + "/");
    ASSERT_TRUE(temp.held());
    outside::UniqueFd other(
        ::open(QFile::encodeName(made).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(other);
    // flock locks belong to each opened descriptor, so this second open conflicts with the lock
    // that temp holds even within one process.
    EXPECT_NE(::flock(other.get(), LOCK_EX | LOCK_NB), 0) << "not locked";
    // Hidden is included to show that no dot-name is left from making the folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"temp_slp001"});
    // An unlisted folder of a run that was stopped before it renamed it is no one's to take.
    ASSERT_TRUE(QDir(folder()).mkdir(".temp_slp-new-0000abcd"));
    const struct timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(pathOf(".temp_slp-new-0000abcd")).constData(),
                          old, 0),
              0);
    Utilpack utilpack;
    EXPECT_EQ(RemoveStaleTempFolders(utilpack, folder()), 0);
    EXPECT_TRUE(FolderExists(made));
}

// --- Output places ----------------------------------------------------------------------------

TEST_F(FileUtilitiesTest, CheckOutputPlaceAndSameFile) {
    // One of each kind: a file, links to it and to nothing, a folder, a FIFO, a second file with
    // the same bytes and a hard link.
    WriteBytes(pathOf("file"), "data");
    ASSERT_TRUE(QFile::link(pathOf("file"), pathOf("link")));
    ASSERT_TRUE(QFile::link(pathOf("nowhere"), pathOf("dangling")));
    ASSERT_TRUE(QDir(folder()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf("fifo")).constData(), 0600), 0);
    WriteBytes(pathOf("other"), "data");
    ASSERT_EQ(::link(QFile::encodeName(pathOf("file")).constData(),
                     QFile::encodeName(pathOf("hard")).constData()),
              0);
    // A missing name is usable, since it will be made. A link is usable when it leads to a file,
    // but a dangling link, a folder and a FIFO are not files.
    const struct {
        const char* name;
        OutputPlace place;
    } places[] = {{"missing", OutputPlace::Usable},  {"file", OutputPlace::Usable},
                  {"link", OutputPlace::Usable},     {"dangling", OutputPlace::NotAFile},
                  {"folder", OutputPlace::NotAFile}, {"fifo", OutputPlace::NotAFile}};
    for (const auto& c : places) EXPECT_EQ(CheckOutputPlace(pathOf(c.name)), c.place) << c.name;

    // SameFile goes by the file itself, so a link and a hard link count as the same. A file with
    // equal bytes does not, and a missing name matches nothing, not even itself.
    const struct {
        const char* first;
        const char* second;
        bool same;
    } pairs[] = {{"file", "file", true},     {"file", "link", true},
                 {"file", "hard", true},     {"file", "other", false},
                 {"file", "missing", false}, {"missing", "missing", false}};
    for (const auto& c : pairs)
        EXPECT_EQ(SameFile(pathOf(c.first), pathOf(c.second)), c.same) << c.first << c.second;
}

// The system's rule for sticky folders open to everyone: a link there is followed only when it
// belongs to the follower or to the folder's owner.
TEST_F(FileUtilitiesTest, AForeignLinkInAStickySharedFolderIsRefused) {
    // lchown is needed to give the link itself to the other user, which takes root.
    if (!RunningAsRoot()) GTEST_SKIP() << "giving a link to another user needs root";
    constexpr uid_t kOtherUser = 65534; // nobody
    WriteBytes(pathOf("victim"), "not to be touched");
    // The same foreign link is placed in two folders of the runner: one sticky and one open
    // without the sticky bit.
    for (const char* name : {"sticky", "open"}) {
        ASSERT_TRUE(QDir(folder()).mkdir(name));
        const QString link = pathOf(name) + "/out.zip";
        ASSERT_TRUE(QFile::link(pathOf("victim"), link));
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0);
    }
    SetMode(pathOf("sticky"), 01777);
    SetMode(pathOf("open"), 0777);
    // A folder that belongs to the link's owner is that user's to arrange.
    ASSERT_TRUE(QDir(folder()).mkdir("theirs"));
    ASSERT_TRUE(QFile::link(pathOf("victim"), pathOf("theirs/out.zip")));
    ASSERT_EQ(
        ::lchown(QFile::encodeName(pathOf("theirs/out.zip")).constData(), kOtherUser, kOtherUser),
        0);
    ASSERT_EQ(::chown(QFile::encodeName(pathOf("theirs")).constData(), kOtherUser, kOtherUser), 0);
    SetMode(pathOf("theirs"), 01777);

    // Only the sticky folder that is not the link owner's refuses the link.
    EXPECT_EQ(CheckOutputPlace(pathOf("sticky/out.zip")), OutputPlace::ForeignLink);
    EXPECT_EQ(CheckOutputPlace(pathOf("open/out.zip")), OutputPlace::Usable);
    EXPECT_EQ(CheckOutputPlace(pathOf("theirs/out.zip")), OutputPlace::Usable);
    // Even with Links::Follow, ReplaceFile refuses with the same text, and the target and the link
    // stay as they were.
    EXPECT_EQ(ReplaceFile(pathOf("sticky/out.zip"), "ciphertext", StagedFile::Links::Follow).text(),
              OutputPlaceFailure(OutputPlace::ForeignLink).text());
    EXPECT_EQ(ReadBytes(pathOf("victim")), "not to be touched");
    EXPECT_TRUE(QFileInfo(pathOf("sticky/out.zip")).isSymLink());
}
