// Loading the program-text file (status codes) and looking texts up, through the binding.
#include "OutsideTestSupport.h"
#include "bindings/Utilpack.h"
#include "utilpack.h"

#include <array>
#include <ostream>

namespace {

using outside_test::TempFolder;
using outside_test::WriteFile;

// n lines of comment, so that the next line is line n + 1.
QByteArray Comments(int n) {
    QByteArray lines;
    for (int i = 0; i < n; ++i) lines += "# filler\n";
    return lines;
}

class ProgramText : public ::testing::Test {
  protected:
    // The content is written to slp.dat in the test's folder, and the loader's status is returned
    // unchanged.
    int load(const QByteArray& content) {
        const QString path = folder_.path(QStringLiteral("slp.dat"));
        WriteFile(path, content);
        return utilpack_.loadProgramText(path);
    }
    // The text and the length gt reports, with a buffer of the given size.
    std::pair<QByteArray, int> lookUp(int entry, int language, int size = 1024) {
        // The buffer is larger than the default size of 1024 and filled with '#', so any bytes the
        // lookup does not write stay visible.
        std::array<char, 1100> buffer{};
        buffer.fill('#');
        const int length = utilpack_.programTextEntry(entry, language, buffer.data(), size);
        return {QByteArray(buffer.data()), length};
    }
    Utilpack utilpack_;
    TempFolder folder_;
};

struct LoadCase {
    const char* name;
    QByteArray content;
    int expected;
};

// With this overload, gtest names a failing case by its label instead of dumping its bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class LoaderStatus : public ProgramText, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoaderStatus, ReportsTheCodeOfTheFile) {
    EXPECT_EQ(load(GetParam().content), GetParam().expected);
}

// 1024 bytes is one more than the 1023-byte text that the ok_longest_text case accepts.
const QByteArray kLongText(1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, LoaderStatus,
    ::testing::Values(
        LoadCase{"empty", "", -6}, LoadCase{"comments_only", "# one\n\n   \n\t# two\n", 0},
        LoadCase{"ok", "# head\n1.0=One\n1.1=Eins\n\n2.6=~\n", 3},
        LoadCase{"ok_crlf_bom_no_final_break",
                 "\xEF\xBB\xBF"
                 "1.0=One\r\n2.0=Two",
                 2},
        LoadCase{"ok_longest_text", "7.0=" + QByteArray(1023, 'y') + "\n", 1},
        LoadCase{"ok_longest_escaped", "7.0=" + QByteArray(2046, '\\') + "\n", 1},
        LoadCase{"ok_highest_entry", "32767.5=Last\n", 1},
        LoadCase{"malformed_line", "1.0=One\n\nno equals sign here\n", -4},
        LoadCase{"entry_too_high", "32768.0=x\n", -4}, LoadCase{"language_too_high", "5.7=x\n", -4},
        LoadCase{"blank_before_entry", " 5.0=x\n", -4},
        LoadCase{"unknown_escape", "5.0=tab\\there\n", -4},
        LoadCase{"lone_backslash_at_end", "5.0=end\\\n", -4},
        LoadCase{"invalid_utf8", "5.0=caf\xE9\n", -4},
        LoadCase{"duplicate_at_line_4", "1.0=a\n2.0=b\n# c\n1.0=again\n", -1504},
        LoadCase{"duplicate_at_line_601", Comments(599) + "1.0=a\n" + "1.0=b\n", -2101},
        LoadCase{"too_long_at_line_2", "1.0=a\n2.0=" + kLongText + "\n", -1002},
        LoadCase{"escaped_too_long_at_line_1", "1.0=" + QByteArray(1023, 'x') + "\\n\n", -1001},
        LoadCase{"too_long_after_line_500", Comments(700) + "1.0=" + kLongText + "\n", -1500},
        LoadCase{"overlong_line", "1.0=" + QByteArray(100000, 'z') + "\n2.0=b\n", -1001},
        LoadCase{"empty_text_at_line_3", "1.0=a\n\n2.0=\n", -503},
        LoadCase{"empty_text_after_line_500", Comments(800) + "2.0=\r\n", -1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramText, MissingFileFolderOrBadFlagIsRefused) {
    // Both a missing file and a folder give -1.
    EXPECT_EQ(utilpack_.loadProgramText(folder_.path(QStringLiteral("missing.dat"))), -1);
    EXPECT_EQ(utilpack_.loadProgramText(folder_.root()), -1);
    WriteFile(folder_.path(QStringLiteral("ok.dat")), "1.0=One\n");
    // A valid file loaded with 1 as the second argument gives -5.
    EXPECT_EQ(utilpack_.loadProgramText(folder_.path(QStringLiteral("ok.dat")), 1), -5);
}

TEST_F(ProgramText, TooMuchTextIsRefused) {
    QByteArray manyTexts;
    // There are UTILPACK_MAX_TEXTS + 1 texts, spread as entry i/7 and language i%7 so that no two
    // collide. For example, i = 8 becomes 1.1.
    for (int i = 0; i <= UTILPACK_MAX_TEXTS; ++i) {
        manyTexts += QByteArray::number(i / 7) + '.' + QByteArray::number(i % 7) + "=t\n";
    }
    EXPECT_EQ(load(manyTexts), -3);

    QByteArray manyBytes;
    // Only 1100 texts, but over a million bytes of text; this also gives -3.
    for (int i = 0; i < 1100; ++i)
        manyBytes += QByteArray::number(i) + ".0=" + QByteArray(1000, 'b') + '\n';
    EXPECT_EQ(load(manyBytes), -3);
}

TEST_F(ProgramText, LoadReplacesTheTextsAndAFailedLoadLeavesNone) {
    ASSERT_EQ(load("1.0=first\n"), 1);
    ASSERT_EQ(load("2.0=second\n"), 1);
    // The second load dropped entry 1, so its lookup reports length 0.
    EXPECT_EQ(lookUp(1, 0).second, 0);
    EXPECT_EQ(lookUp(2, 0), std::make_pair(QByteArray("second"), 6));

    EXPECT_EQ(load("3.0=third\n3.0=again\n"), -1502);
    // The failed load also emptied the texts that the previous successful load had left.
    EXPECT_EQ(lookUp(2, 0).second, 0);
    EXPECT_EQ(lookUp(3, 0).second, 0);
}

struct LookUpCase {
    const char* name;
    int entry;
    int language;
    int size;
    QByteArray text;
};

void PrintTo(const LookUpCase& c, std::ostream* os) {
    *os << c.name;
}

class LookUp : public ProgramText, public ::testing::WithParamInterface<LookUpCase> {};

TEST_P(LookUp, CopiesTheTextOrNothing) {
    ASSERT_EQ(load("# texts\n"
                   "10.0=Hello\n"
                   "10.1=Grüße\n"
                   "11.0=~\n"
                   "12.0=Two\\nlines with a \\\\ backslash\n"
                   "13.6=Alle Sprachen \xE2\x82\xAC\n"),
              5);
    const LookUpCase& c = GetParam();
    const auto [text, length] = lookUp(c.entry, c.language, c.size);
    EXPECT_EQ(text, c.text);
    // The reported length is the byte count of the copied text, without the terminating NUL.
    EXPECT_EQ(length, c.text.size());
}

// The size counts the NUL, so size 4 leaves 3 bytes ("Hel"). ü takes two bytes, so "Gr" + ü needs
// 4 bytes plus the NUL, which is why size 4 gives "Gr" and size 5 gives "Grü". "Alle Sprachen " is
// 14 bytes and € needs 3 more, which 16 usable bytes cannot hold. Language 2 is not listed and
// language 7 is out of range.
INSTANTIATE_TEST_SUITE_P(
    Entries, LookUp,
    ::testing::Values(LookUpCase{"english", 10, 0, 1024, "Hello"},
                      LookUpCase{"german_utf8", 10, 1, 1024, "Grüße"},
                      LookUpCase{"tilde_is_handed_over", 11, 0, 1024, "~"},
                      LookUpCase{"escapes", 12, 0, 1024, "Two\nlines with a \\ backslash"},
                      LookUpCase{"all_languages_index", 13, 6, 1024, "Alle Sprachen €"},
                      LookUpCase{"language_not_listed", 10, 2, 1024, ""},
                      LookUpCase{"unknown_entry", 99, 0, 1024, ""},
                      LookUpCase{"negative_entry", -1, 0, 1024, ""},
                      LookUpCase{"entry_out_of_range", 32768 + 10, 0, 1024, ""},
                      LookUpCase{"language_out_of_range", 10, 7, 1024, ""},
                      LookUpCase{"cut_to_buffer", 10, 0, 4, "Hel"},
                      LookUpCase{"cut_before_two_byte_character", 10, 1, 4, "Gr"},
                      LookUpCase{"cut_after_two_byte_character", 10, 1, 5, "Grü"},
                      LookUpCase{"cut_inside_three_byte_character", 13, 6, 17, "Alle Sprachen "},
                      LookUpCase{"buffer_for_the_nul_only", 10, 0, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With size 0, not even the NUL is written. A null buffer is turned down as well; both give 0.
TEST_F(ProgramText, NoBufferMeansNothingIsWritten) {
    ASSERT_EQ(load("10.0=Hello\n"), 1);
    std::array<char, 8> buffer{};
    buffer.fill('#');
    EXPECT_EQ(utilpack_.programTextEntry(10, 0, buffer.data(), 0), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(utilpack_.programTextEntry(10, 0, nullptr, 8), 0);
}

} // namespace
