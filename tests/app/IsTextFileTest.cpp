// The text-file test: header codes, extensions, charset declarations, control characters and
// line breaks, on small real files.
#include "files/TextFileCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each copy of text gets its own lineEnd, CRLF by default, so Lines(2, "ab") gives "ab\r\nab\r\n",
// 8 bytes. The count decides which line a later declaration lands on.
QByteArray Lines(int count, const char* text, const char* lineEnd = "\r\n") {
    QByteArray lines;
    for (int i = 0; i < count; ++i) lines += QByteArray(text) + lineEnd;
    return lines;
}

// count bytes of plain text with an unusual control character (0x01) at every step-th place.
QByteArray TextWithControls(int count, int step, int controls) {
    // Each control byte goes in the middle of its step-sized block, at i * step + step / 2. With
    // (1000, 100, 10) that is 50, 150 … 950, which is 10 of 1000 bytes, or 1 percent. (1000, 90,
    // 11) gives 45 … 945, which is 11 bytes, or 1.1 percent. The last index, (controls - 1) * step
    // + step / 2, must stay below count.
    QByteArray text(count, 'a');
    for (int i = 0; i < controls; ++i) text[i * step + step / 2] = '\x01';
    return text;
}

// Pairs the returned code with the one finding the case table checks, so both can be compared per
// file.
struct Outcome {
    qint16 code;
    bool utf8Mark;
};

class IsTextFileTest : public ::testing::Test {
  protected:
    // A failed open is only a non-fatal expectation: the path is still returned, and the later
    // checks then judge a file that is absent or empty.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The call as the main window makes it.
    Outcome judge(const QString& path, TextExtension extension = TextExtension::LookAt) {
        TextFileFindings findings;
        // 16384 is the number of leading bytes examined and 1.0 the allowed percent of unusual
        // bytes: pass.bin at exactly 1 percent passes, and long.txt's tail beyond 16384 bytes is
        // never seen.
        const qint16 code = IsTextFile(path, 16384, 1.0, extension, findings);
        return {code, findings.utf8Mark};
    }

    // Each test gets its own temporary directory, removed with the fixture, so equal file names in
    // different tests cannot collide.
    QTemporaryDir dir_;
};

struct FileCase {
    const char* name;
    QByteArray content;
    qint16 header; // TextEncodingByHeader with the extension looked at
    qint16 code;   // IsTextFile
    bool utf8Mark;
};

TEST_F(IsTextFileTest, CodesOfSmallFiles) {
    // The same bytes are written as data.xml and data.bin, so only the extension differs between
    // those two cases.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<a/>\n";
    // Each filler line is 15 bytes, so nine of them put the charset declaration on the 10th line,
    // 135 bytes in. page10 pushes it to the 11th line, where the header code falls to 0.
    const QByteArray page9 = Lines(9, "<p>filler</p>") + "<meta charset=UTF-8>\r\n";
    const QByteArray page10 = Lines(10, "<p>filler</p>") + "<meta charset=UTF-8>\r\n";
    // For long.txt, Lines(2048, "1234567", "\n") is exactly 2048 * 8 = 16384 bytes of LF text. The
    // 3616 bytes of 0x02 after it make 20000 bytes, but only the first 16384 are judged, so it
    // expects 2 like lf.txt.
    const FileCase cases[] = {
        {"four.txt", "abcd", -4, -4, false},
        {"empty.txt", "", -2, -2, false},
        {"utf16le.txt",
         QByteArray("\xFF\xFE"
                    "a\0b\0",
                    6),
         1, 7, false},
        {"utf32le.txt", QByteArray("\xFF\xFE\0\0a\0\0\0", 8), 1, 7, false},
        {"utf16be.txt", QByteArray("\xFE\xFF\0a\0b", 6), 2, 7, false},
        {"utf32be.bin", QByteArray("\0\0\xFE\xFF\0\0\0a", 8), 5, 7, false},
        {"bom.bin", "\xEF\xBB\xBFhello", 3, 1, true},
        {"letter.rtf", "{\\rtf1\\ansi hello}", 6, 6, false},
        {"data.xml", xml, 3, 1, true},
        {"data.bin", xml, 0, 2, false}, // same bytes, examined byte by byte
        {"utf16.xml", QByteArray("<\0?\0x\0", 6), 1, 7, false},
        {"utf16be.xml", QByteArray("\0<\0?\0x", 6), 2, 7, false},
        {"page.htm", page9, 3, 1, true},               // charset in the 10th line
        {"late.htm", page10, 0, 1, false},             // charset in the 11th line
        {"skips.htm", "\r\n\r\n" + page9, 3, 1, true}, // empty lines do not count
        {"quoted.html", "<meta charset=\"UTF-8\">\r\n", 3, 1, true},
        {"lower.html", "<meta charset=utf-8>\r\n", 0, 1, false},
        {"dash.txt", "a \xE2\x80\x94 b\r\n", 3, 1, true},
        {"dash.dat", "a \xE2\x80\x94 b\r\n", 0, 1, false},
        {"cr.txt", "one\rtwo\rthree", 0, 3, false},
        {"lf.txt", "one\ntwo\nthree", 0, 2, false},
        {"crlf.txt", "one\r\ntwo\r\nthree", 0, 1, false},
        {"none.txt", "no break at all", 0, 1, false},
        {"pass.bin", TextWithControls(1000, 100, 10), 0, 1, false}, // exactly 1 percent
        {"fail.bin", TextWithControls(1000, 90, 11), 0, 0, false},  // one more
        {"mixed.bin", "tab\tbs\bff\fend\r\n", 0, 1, false},         // 8, 9, 12 are usual
        // Judged on the first 16384 bytes only: the unusual tail is never seen.
        {"long.txt", Lines(16384 / 8, "1234567", "\n") + QByteArray(3616, '\x02'), 0, 2, false},
    };
    // Every case is a separate file with a distinct name; streaming c.name labels which row
    // failed.
    for (const FileCase& c : cases) {
        const QString path = write(c.name, c.content);
        EXPECT_EQ(TextEncodingByHeader(path, TextExtension::LookAt), c.header) << c.name;
        const Outcome outcome = judge(path);
        EXPECT_EQ(outcome.code, c.code) << c.name;
        EXPECT_EQ(outcome.utf8Mark, c.utf8Mark) << c.name;
    }
}

// An empty path expects -5, while a missing file and an existing directory both expect -1.
TEST_F(IsTextFileTest, PathsThatNameNoFile) {
    EXPECT_EQ(judge("").code, -5);
    EXPECT_EQ(judge(dir_.filePath("missing.txt")).code, -1);
    EXPECT_EQ(judge(dir_.path()).code, -1);
}

// This test can only finish if opening a FIFO that has no writer does not block, in either call.
TEST_F(IsTextFileTest, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    const QString pipe = dir_.filePath("pipe.txt");
    // ASSERT stops here, because judging a path that mkfifo failed to create would give -1, not
    // -3.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(TextEncodingByHeader(pipe, TextExtension::LookAt), -3);
    EXPECT_EQ(judge(pipe).code, -3);
}

TEST_F(IsTextFileTest, AFileThatCannotBeOpenedIsAccessDenied) {
    // A process running as root ignores permission bits, so mode 0 would not stop the open.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const QString path = write("locked.txt", "some text here");
    // The file exists but has no permission bits, so it cannot be opened; it expects the same -3
    // as the FIFO.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_EQ(judge(path).code, -3);
}

TEST_F(IsTextFileTest, ExtensionLookIsOptionalExceptForXml) {
    const QString page = write("page.htm", "<meta charset=UTF-8>\r\n");
    // With the extension ignored, a charset line that gives a UTF-8 mark in page.htm under LookAt
    // gives none.
    EXPECT_EQ(judge(page, TextExtension::Ignore).utf8Mark, false);
    // The "xml" test on the first bytes does not depend on the flag.
    const QString xml = write("data.XML", "<?xml?>\n");
    // The upper-case extension and the Ignore flag both leave the XML declaration test in effect.
    EXPECT_EQ(judge(xml, TextExtension::Ignore).utf8Mark, true);
}

TEST_F(IsTextFileTest, ReportsTheFirstUnusualCharacterAndTheShare) {
    QByteArray text(200, 'a');
    // Index 49 is expected as position 50, so positions count from 1. Two unusual bytes in 200 are
    // 1.0 percent, which is still at the threshold and yields 1.
    text[49] = '\x1B';
    text[120] = '\x03';
    const QString path = write("esc.bin", text);
    TextFileFindings findings;
    // The preset values show that the call overwrites them.
    findings.firstUnusual = 0;
    findings.percentage = -1;
    EXPECT_EQ(IsTextFile(path, 16384, 1.0, TextExtension::LookAt, findings), 1);
    EXPECT_EQ(findings.firstUnusual, 0x1B);
    EXPECT_EQ(findings.firstUnusualPosition, 50);
    EXPECT_DOUBLE_EQ(findings.percentage, 1.0);

    const QString clean = write("clean.txt", "plain\r\n");
    findings.firstUnusual = 0;
    findings.firstUnusualPosition = 7;
    EXPECT_EQ(IsTextFile(clean, 16384, 1.0, TextExtension::LookAt, findings), 1);
    // With no unusual byte, the expected character is 32 and the position 7. That 7 is also both
    // the preset and the length of "plain\r\n", so this case cannot tell those two apart.
    EXPECT_EQ(findings.firstUnusual, 32);
    EXPECT_EQ(findings.firstUnusualPosition, 7);
    EXPECT_DOUBLE_EQ(findings.percentage, 0.0);
}

TEST_F(IsTextFileTest, BinaryDataIsGivenUpAfterTheFirstFifth) {
    // From byte 3277 on, more than 10 percent ends the examination at once.
    const QString path = write("binary.bin", QByteArray(4000, '\x01') + QByteArray(12384, 'a'));
    TextFileFindings findings;
    EXPECT_EQ(IsTextFile(path, 16384, 1.0, TextExtension::LookAt, findings), 0);
    EXPECT_DOUBLE_EQ(findings.percentage, 100.0);
    EXPECT_EQ(findings.firstUnusualPosition, 1);
}

// Only the suffix after the last dot counts, in any case. "/x.txt/readme" fails because its dot is
// in a directory name, "a.txt.gz" because its last suffix is gz, and "txt" because it has no dot.
TEST(TextFileExtensionTest, TheElevenExtensionsInAnyCase) {
    for (const char* name : {"a.prn", "a.csv", "a.xhtml", "a.xhtm", "a.shtml", "a.shtm", "a.html",
                             "a.htm", "a.xml", "a.log", "/x/b.TXT", "c.tar.Log"})
        EXPECT_TRUE(HasTextFileExtension(name)) << name;
    for (const char* name : {"a.text", "txt", "/x.txt/readme", "a.", "a.txt.gz", ""})
        EXPECT_FALSE(HasTextFileExtension(name)) << name;
}

} // namespace
