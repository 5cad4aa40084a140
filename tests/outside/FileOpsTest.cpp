// Secure overwrite and the creatable-name test of libutilpack.so, through the binding.
#include "OutsideTestSupport.h"
#include "bindings/Utilpack.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using outside_test::RandomBytes;
using outside_test::ReadFile;
using outside_test::TempFolder;
using outside_test::WriteFile;

// The longest run of positions at which after still holds before's byte.
qsizetype LongestUnchangedRun(const QByteArray& before, const QByteArray& after) {
    qsizetype longest = 0;
    qsizetype run = 0;
    // The loop stops at the shorter array. For example, "AAAA" against "ABAA" gives runs 1, 0, 1,
    // 2, so the result is 2.
    for (qsizetype i = 0; i < before.size() && i < after.size(); ++i) {
        run = before[i] == after[i] ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Each test gets its own Utilpack binding and a fresh temporary folder, which is removed
// afterwards.
class Overwrite : public ::testing::Test {
  protected:
    Utilpack utilpack_;
    TempFolder folder_;
};

TEST_F(Overwrite, ReplacesTheWholeContentAndKeepsTheLength) {
    // Random new bytes match the old ones by chance at 1 in 256 positions; a region left
    // unwritten shows as a run of matches, and eight in a row happen by chance practically never.
    struct Case {
        qsizetype size;
        int align;
        int cluster;
    };
    // The plain cases pass align 0 and cluster -1, with sizes on both sides of 64 KiB and an odd
    // 300001. The aligned cases pair align 1 with cluster sizes that 5000 and 70000 do not divide
    // and 8192 does; even then the length must not change.
    for (const Case c :
         {Case{1, 0, -1}, Case{65535, 0, -1}, Case{65536, 0, -1}, Case{300001, 0, -1},
          Case{5000, 1, 4096}, Case{8192, 1, 4096}, Case{70000, 1, 65536}}) {
        const QString path = folder_.path(QStringLiteral("plain.tmp"));
        // The old content is all 'A', so every byte the overwrite leaves alone counts as a match.
        const QByteArray before = QByteArray(c.size, 'A');
        WriteFile(path, before);
        // The second argument is 1000 in every case. A result of 0 means success.
        EXPECT_EQ(utilpack_.overwriteFile(path, 1000, c.align, c.cluster), 0) << c.size;
        const QByteArray after = ReadFile(path);
        EXPECT_EQ(after.size(), c.size);
        // Eight chance matches in a row have a probability of 256^-8 at any one position, so a run
        // of 8 or more means an unwritten region.
        EXPECT_LT(LongestUnchangedRun(before, after), 8) << c.size;
    }
}

TEST_F(Overwrite, EmptyFileStaysEmpty) {
    const QString path = folder_.path(QStringLiteral("empty.tmp"));
    WriteFile(path, {});
    // An empty file must stay at length 0 even with alignment on; it is not padded to a 4096
    // cluster.
    EXPECT_EQ(utilpack_.overwriteFile(path, 1000, 1, 4096), 0);
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(Overwrite, RefusesWhatIsNotARegularFileItCanReach) {
    const QString target = folder_.path(QStringLiteral("target"));
    const QByteArray content = RandomBytes(100, 8);
    WriteFile(target, content);
    const QString link = folder_.path(QStringLiteral("link"));
    // QFile::link makes a symbolic link, so this checks a path that leads to a regular file
    // through a link.
    ASSERT_TRUE(QFile::link(target, link));
    const QString fifo = folder_.path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Each refusal must return non-zero. The cases are a missing name, the folder itself, the
    // link, the FIFO, an empty path, and finally the real target with 0 as the second argument.
    EXPECT_NE(utilpack_.overwriteFile(folder_.path(QStringLiteral("missing")), 1000, 0, -1), 0);
    EXPECT_NE(utilpack_.overwriteFile(folder_.root(), 1000, 0, -1), 0);
    EXPECT_NE(utilpack_.overwriteFile(link, 1000, 0, -1), 0);
    EXPECT_NE(utilpack_.overwriteFile(fifo, 1000, 0, -1), 0); // and does not hang on it
    EXPECT_NE(utilpack_.overwriteFile(QString(), 1000, 0, -1), 0);
    EXPECT_NE(utilpack_.overwriteFile(target, 0, 0, -1), 0);
    // None of the refused calls, the one through the link included, may change the target's bytes.
    EXPECT_EQ(ReadFile(target), content);
}

class Creatable : public ::testing::Test {
  protected:
    // Per the cases below, the call returns 1 for a name that can be created and 0 otherwise.
    int creatable(const QString& path) { return utilpack_.newFileCreatable(path); }
    Utilpack utilpack_;
    TempFolder folder_;
};

TEST_F(Creatable, OnlyAFreeNameInAWritableFolder) {
    WriteFile(folder_.path(QStringLiteral("file")), "x");
    ASSERT_TRUE(QDir(folder_.root()).mkdir(QStringLiteral("sub")));
    // The link "dangling" points at "nowhere", which does not exist, so the name is taken though
    // nothing is behind it.
    ASSERT_TRUE(QFile::link(folder_.path(QStringLiteral("nowhere")),
                            folder_.path(QStringLiteral("dangling"))));

    struct Case {
        const char* name;
        QString path;
        int expected;
    };
    // Only a name that is free, in an existing folder, and not ending in a slash counts as
    // creatable. A doubled slash before the name is still accepted.
    const Case cases[] = {
        {"free name", folder_.path(QStringLiteral("new.txt")), 1},
        {"free name in subfolder", folder_.path(QStringLiteral("sub/new.txt")), 1},
        {"free name, doubled slash", folder_.root() + QStringLiteral("//new.txt"), 1},
        {"existing file", folder_.path(QStringLiteral("file")), 0},
        {"existing folder", folder_.path(QStringLiteral("sub")), 0},
        {"dangling link", folder_.path(QStringLiteral("dangling")), 0},
        {"missing folder", folder_.path(QStringLiteral("none/new.txt")), 0},
        {"folder is a file", folder_.path(QStringLiteral("file/new.txt")), 0},
        {"ends in a slash", folder_.path(QStringLiteral("new/")), 0},
        {"name too long", folder_.path(QString(300, QLatin1Char('n'))), 0},
        {"empty", QString(), 0},
    };
    // Each case carries its name into the failure text.
    for (const Case& c : cases) EXPECT_EQ(creatable(c.path), c.expected) << c.name;
    // Asking created nothing.
    EXPECT_FALSE(QFileInfo::exists(folder_.path(QStringLiteral("new.txt"))));
    // The subfolder is checked too, so that neither query left a file behind.
    EXPECT_FALSE(QFileInfo::exists(folder_.path(QStringLiteral("sub/new.txt"))));
}

TEST_F(Creatable, FolderWithoutWritePermission) {
    // The superuser is not held back by permission bits, so the check below would mean nothing for
    // it.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const QString locked = folder_.path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(folder_.root()).mkdir(QStringLiteral("locked")));
    // Mode 0500 lets the owner read and enter the folder but not create entries in it.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
    EXPECT_EQ(creatable(locked + QStringLiteral("/new.txt")), 0);
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

} // namespace
