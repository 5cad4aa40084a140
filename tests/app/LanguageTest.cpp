/*
 * Checks how program text is loaded, worded when loading fails and looked up by language, and how
 * the language and help file are chosen. Load statuses are turned into text by
 * ProgramTextLoadMessage. A fixture writes program-text files into a temporary folder and loads
 * them through a ProgramText backed by a Utilpack, with ScriptedDialogs recording the one critical
 * message instead of showing it. The data tests load the shipped program text, check it against
 * the entries declared in TextEntries.h, and compare each translation with the English text entry
 * by entry. They also check each language's help file beside the program. LanguageFromEnvironment
 * and HelpFilePath are driven by locale variables and a temporary folder.
 */
#include "AppTestHelpers.h"
#include "ScriptedDialogs.h"
#include "bindings/Utilpack.h"
#include "text/CodePage.h"
#include "text/LanguageChoice.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The ranges the cases pin down: 0 and -1 to -8 have their own wording, and other values down to
// -500 read "Error N". From -501 to -1000 the line is -500 minus the status, so -1000 gives 500.
// From -1001 to -1500 it is -1000 minus the status. Below -1500 it is -1500 minus the status, so
// -1750 gives 250 and INT_MIN gives 2147483648 - 1500 = 2147482148.
TEST(ProgramTextLoadMessage, WordsEveryStatus) {
    // Only the -1 wording shows the path, after a line break.
    const QString path = QStringLiteral("/opt/sealpost/slp.dat");
    const struct {
        int status;
        const char* message;
    } cases[] = {
        {0, "No program text was read."},
        {-1, "Cannot open file containing program text.\n/opt/sealpost/slp.dat"},
        {-2, "Particular memory allocation error."},
        {-3, "Too much program text."},
        {-4, "Text not recovered."},
        {-5, "Error -5"},
        {-6, "File is empty."},
        {-7, "Error reading file."},
        {-8, "General memory allocation error."},
        {-9, "Error -9"},
        {-500, "Error -500"},
        {-501, "Missing string at line 1."},
        {-1000, "Missing string at line 500."},
        {-1001, "String too long at line 1."},
        {-1500, "String too long at line 500."},
        {-1501, "Duplicate in program text at line 1."},
        {-1750, "Duplicate in program text at line 250."},
        // The most negative status must not overflow when its line is worked out.
        {INT_MIN, "Duplicate in program text at line 2147482148."},
    };
    // Streaming the status names the failing case, since the loop would otherwise report every
    // failure alike.
    for (const auto& c : cases)
        EXPECT_EQ(ProgramTextLoadMessage(c.status, path), QString::fromUtf8(c.message))
            << "status " << c.status;
}

// The separator is added only when the folder lacks one, so the root folder gives "/slp.dat" and
// not "//slp.dat".
TEST(ProgramTextPath, AddsOneSeparator) {
    EXPECT_EQ(ProgramTextPath("/opt/sealpost", "slp.dat"), "/opt/sealpost/slp.dat");
    EXPECT_EQ(ProgramTextPath("/opt/sealpost/", "slp.dat"), "/opt/sealpost/slp.dat");
    EXPECT_EQ(ProgramTextPath("/", "slp.dat"), "/slp.dat");
}

// Program-text files written into a temporary folder and loaded through the real library.
class ProgramTextFile : public ::testing::Test {
  protected:
    // Without a valid temporary folder every write would fail, so the test stops here instead.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // A write-only QFile truncates, so each call replaces the whole file and looped cases start
    // from fresh content.
    void write(const QByteArray& content) {
        QFile file(folder_.filePath("slp.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // QFile::write returns the number of bytes written, so a short write fails the test.
        ASSERT_EQ(file.write(content), content.size());
    }
    // The folder is passed in on its own so tests can give it with or without a trailing slash.
    bool load(const QString& folder) { return text_.LoadProgramText(folder, "slp.dat", dialogs_); }

    // The single critical message a failed load shows.
    QString failureMessage() const {
        // When there is not exactly one message, a "<n messages>" placeholder is returned so the
        // comparison shows the count rather than an unrelated text.
        const auto messages = dialogs_.messages();
        if (messages.size() != 1) return QStringLiteral("<%1 messages>").arg(messages.size());
        const MessageRequest& m = messages.front();
        // A failure must be a critical box with only an OK button and no title; these are checked
        // on the side while the text is returned.
        EXPECT_EQ(m.icon, MsgIcon::Critical);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
        EXPECT_TRUE(m.title.isEmpty());
        return m.text;
    }

    QTemporaryDir folder_;
    // Members are built in declaration order, and text_ takes utilpack_, so utilpack_ must stay
    // declared above it.
    Utilpack utilpack_{TestProgramFolder()};
    ProgramText text_{utilpack_};
    ScriptedDialogs dialogs_;
};

// The trailing slash must not double the separator, and clearCalls makes failureMessage see only
// this pass's dialog.
TEST_F(ProgramTextFile, MissingFileNamesThePathOnce) {
    for (const QString& folder : {folder_.path(), folder_.path() + "/"}) {
        dialogs_.clearCalls();
        EXPECT_FALSE(load(folder));
        EXPECT_EQ(failureMessage(),
                  "Cannot open file containing program text.\n" + folder_.path() + "/slp.dat");
    }
}

TEST_F(ProgramTextFile, FaultyLinesAreReportedWithTheirLine) {
    const struct {
        QByteArray content;
        const char* message;
    } cases[] = {
        {"# two texts for one entry\n1.0=One\n1.0=Again\n", "Duplicate in program text at line 3."},
        {"1.0=\n", "Missing string at line 1."},
        {"1.0=" + QByteArray(1024, 'x') + "\n", "String too long at line 1."},
        {"", "File is empty."},
    };
    for (const auto& c : cases) {
        dialogs_.clearCalls();
        write(c.content);
        EXPECT_FALSE(load(folder_.path()));
        EXPECT_EQ(failureMessage(), QString::fromUtf8(c.message));
    }
}

// A Utilpack pointed at a folder without the library must fail with a message that names the
// library, and lookups afterwards give empty text.
TEST_F(ProgramTextFile, MissingLibraryIsAMessageNotACrash) {
    write("1.0=One\n");
    Utilpack absent(folder_.path()); // a folder without libutilpack.so
    ProgramText text(absent);
    EXPECT_FALSE(text.LoadProgramText(folder_.path(), "slp.dat", dialogs_));
    EXPECT_TRUE(failureMessage().contains("libutilpack.so")) << failureMessage().toStdString();
    EXPECT_EQ(text.GetProgramText(Entry{1}), "");
}

TEST_F(ProgramTextFile, LooksUpTextsOfTheCurrentLanguage) {
    const QByteArray longest(1023, 'y');
    // Each line is entry.language=text. Entry 5 has a tilde in English and text only in language
    // 1, and entry 6 has the longest allowed text. Entry 7 holds multi-byte UTF-8, an escaped line
    // break, an escaped backslash and a trailing blank. Entry 8 exists only in language 1.
    write("5.0=~\n"
          "5.1=Nur deutsch\n"
          "6.0=" +
          longest +
          "\n"
          "7.0=Gr\xC3\xBC\xC3\x9F"
          "e\\naus C:\\\\Daten \n"
          "8.1=Zeigen\n");
    // On failure the single dialog text is printed to show why.
    ASSERT_TRUE(load(folder_.path())) << failureMessage().toStdString();
    // A successful load must not show any dialog.
    EXPECT_TRUE(dialogs_.calls().empty());

    // During start-up there is no language yet.
    EXPECT_EQ(text_.LanguageIndex(), ProgramText::kNoLanguage);
    // Before a language is set, even an entry with English text reads as empty.
    EXPECT_EQ(text_.GetProgramText(Entry{7}), "");

    text_.SetLanguageIndex(ProgramText::kEnglish);
    EXPECT_EQ(text_.GetProgramText(Entry{5}), "") << "a tilde means no text";
    EXPECT_EQ(text_.GetProgramText(Entry{6}), QString::fromLatin1(longest))
        << "the longest text fits";
    // The backslash-n escape becomes a real line break, the doubled backslash becomes one, and the
    // trailing blank is kept.
    EXPECT_EQ(text_.GetProgramText(Entry{7}), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                                "e\naus C:\\Daten "));
    EXPECT_EQ(text_.GetProgramText(Entry{8}), "") << "no English text";
    EXPECT_EQ(text_.GetProgramText(Entry{9}), "") << "unknown entry";

    // Index 1 is the German column of the language table further down.
    text_.SetLanguageIndex(1);
    EXPECT_EQ(text_.GetProgramText(Entry{5}), "Nur deutsch");
    EXPECT_EQ(text_.GetProgramText(Entry{8}), "Zeigen");
}

// Every entry the program uses, as declared in TextEntries.h.
QList<Entry> DeclaredEntries() {
    // The header's path comes from a compile-time macro, and a failed open leaves source empty,
    // which the caller's isEmpty check then reports.
    QFile header(QStringLiteral(SEALPOST_TEXT_ENTRIES_HEADER));
    EXPECT_TRUE(header.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString source = QString::fromUtf8(header.readAll());
    QList<Entry> entries;
    // Only enumerators written as "kName = number," with an explicit value and a comma are picked
    // up, and the number is the captured group.
    static const QRegularExpression declaration(QStringLiteral(R"(\bk\w+ = (\d+),)"));
    for (const auto& match : declaration.globalMatch(source))
        entries.append(Entry{match.captured(1).toInt()});
    return entries;
}

TEST(ProgramTextData, EveryEntryHasAnEnglishText) {
    Utilpack utilpack(TestProgramFolder());
    ProgramText text(utilpack);
    ScriptedDialogs dialogs;
    ASSERT_TRUE(text.LoadProgramText(TestProgramFolder(), "slp.dat", dialogs))
        << dialogs.messageTexts().join('\n').toStdString();
    text.SetLanguageIndex(ProgramText::kEnglish);

    const QList<Entry> entries = DeclaredEntries();
    // If the pattern matched nothing, the loop below would pass with nothing checked.
    ASSERT_FALSE(entries.isEmpty());
    // Trimming makes a text of only blanks count as missing.
    for (Entry entry : entries)
        EXPECT_FALSE(text.GetProgramText(entry).trimmed().isEmpty())
            << "entry " << static_cast<int>(entry);

    // The size labels replace every "2" with the count: exactly one may be there.
    for (Entry entry : {Entry::kTextboxChars, Entry::kClipboardChars})
        EXPECT_EQ(text.GetProgramText(entry).count('2'), 1) << "entry " << static_cast<int>(entry);
}

// What a translation must carry over from the English text as it is: numbers (counts, limits,
// exit codes), option and variable names the user types, and the product's names.
QStringList CarriedTokens(const QString& text) {
    // The alternatives are, in order: digit runs; options of one or two hyphens followed by a
    // lower-case letter and not glued to a word or hyphen; upper-case words of two or more
    // characters such as variable names; and the product name with an optional -cli suffix.
    static const QRegularExpression token(
        QStringLiteral(R"(\d+|(?<![\w-])--?[a-z][a-z-]*|\b[A-Z][A-Z_]+\b|[Ss]ealpost(?:-cli)?)"),
        QRegularExpression::UseUnicodePropertiesOption);
    QStringList tokens;
    for (const auto& match : token.globalMatch(text)) tokens.append(match.captured());
    // Sorting lets a translation move the tokens around as long as each one is still there.
    tokens.sort();
    return tokens;
}

// Paragraphs of a help file: runs of lines between blank lines.
int ParagraphCount(const QByteArray& content) {
    // A paragraph is counted at its first non-blank line after a blank line or the start. For
    // example "a\nb\n\nc\n" gives 2, and blank lines at the start or end add nothing.
    int count = 0;
    bool inParagraph = false;
    for (const QByteArray& line : content.split('\n')) {
        const bool blank = line.trimmed().isEmpty();
        if (!blank && !inParagraph) ++count;
        inParagraph = !blank;
    }
    return count;
}

// Every language of the real program text reads like the English once joined: the same line
// breaks, outer blanks, trailing colon, numbers and names, and "~" only where English has it;
// and every language's help lies beside the program with the English help's paragraphs.
TEST(ProgramTextData, EveryLanguageMatchesTheEnglish) {
    Utilpack utilpack(TestProgramFolder());
    // The text is read through Utilpack directly rather than ProgramText, so a tilde comes back as
    // it is stored instead of as empty text.
    ASSERT_GT(utilpack.loadProgramText(TestProgramFolder() + QStringLiteral("/slp.dat")), 0);
    const auto raw = [&utilpack](int entry, int language) -> std::optional<QString> {
        // The buffer holds 1024 bytes, and the fixture test shows the longest accepted text is
        // 1023.
        char buffer[1024];
        const int n = utilpack.programTextEntry(entry, language, buffer, int(sizeof buffer));
        // A count of zero or less is treated as no text for that entry and language.
        if (n <= 0) return std::nullopt;
        return QString::fromUtf8(buffer, n);
    };
    const struct {
        int index;
        const char* name;
        const char* helpSuffix;
    } languages[] = {{1, "German", "de"},
                     {2, "Spanish", "es"},
                     {3, "Portuguese", "pt"},
                     {4, "Italian", "it"},
                     {5, "French", "fr"}};
    const QString tilde = QStringLiteral("~");
    const auto endsWithBlank = [](const QString& s) { return s.endsWith(' '); };
    const auto startsWithBlank = [](const QString& s) { return s.startsWith(' '); };
    const auto endsWithColon = [](const QString& s) { return s.trimmed().endsWith(':'); };

    int englishEntries = 0;
    // The raw interface offers no list of entries, so every 16-bit entry number is tried and only
    // those with English text are compared.
    for (int entry = 0; entry <= 0xFFFF; ++entry) {
        const std::optional<QString> english = raw(entry, ProgramText::kEnglish);
        if (!english) continue;
        ++englishEntries;
        for (const auto& language : languages) {
            SCOPED_TRACE(testing::Message() << "entry " << entry << ", " << language.name);
            const std::optional<QString> text = raw(entry, language.index);
            if (!text) {
                ADD_FAILURE() << "no translation";
                continue;
            }
            // A tilde must appear in a translation exactly where the English has one.
            EXPECT_EQ(*english == tilde, *text == tilde) << text->toStdString();
            EXPECT_EQ(english->count('\n'), text->count('\n')) << text->toStdString();
            EXPECT_EQ(startsWithBlank(*english), startsWithBlank(*text)) << text->toStdString();
            EXPECT_EQ(endsWithBlank(*english), endsWithBlank(*text)) << text->toStdString();
            // The colon is checked after trimming, so a label ending in a colon and a blank still
            // counts.
            EXPECT_EQ(endsWithColon(*english), endsWithColon(*text)) << text->toStdString();
            EXPECT_EQ(CarriedTokens(*english), CarriedTokens(*text)) << text->toStdString();
        }
    }
    // Guards against a load that read nothing, which would let the loop pass with nothing
    // compared.
    EXPECT_GT(englishEntries, 0);

    // The size labels replace every "2" with the count: exactly one may be there.
    for (Entry entry : {Entry::kTextboxChars, Entry::kClipboardChars})
        for (const auto& language : languages)
            EXPECT_EQ(raw(int(entry), language.index).value_or(QString()).count('2'), 1)
                << entry << ", " << language.name;

    // The show/hide caption is recognised by these two words when the language changes.
    EXPECT_EQ(raw(int(Entry::kShowKey), ProgramText::kEnglish), QStringLiteral("Show"));
    // Only the English and German captions are pinned, because those two words are what the
    // caption is recognised by.
    EXPECT_EQ(raw(int(Entry::kShowKey), 1), QStringLiteral("Zeigen"));

    // A file that cannot be opened gives nullopt, so each missing help file is reported and the
    // loop goes on with the next language.
    const auto readHelp = [](const QString& name) -> std::optional<QByteArray> {
        QFile file(TestProgramFolder() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    };
    const std::optional<QByteArray> englishHelp = readHelp(QStringLiteral("slp_help.txt"));
    ASSERT_TRUE(englishHelp.has_value());
    for (const auto& language : languages) {
        const QString name =
            QStringLiteral("slp_help.%1.txt").arg(QLatin1String(language.helpSuffix));
        SCOPED_TRACE(name.toStdString());
        const std::optional<QByteArray> help = readHelp(name);
        if (!help) {
            ADD_FAILURE() << "missing beside the program";
            continue;
        }
        // The viewer reads valid UTF-8 as UTF-8 and anything else as Windows-1252.
        EXPECT_TRUE(IsValidUtf8(*help));
        // Each help file must keep the English help's paragraph structure.
        EXPECT_EQ(ParagraphCount(*help), ParagraphCount(*englishHelp));
    }
}

} // namespace

namespace {

// The cases pin down this rule: the locale comes from LC_ALL, else LC_MESSAGES, else LANG. If that
// locale is exactly C or POSIX, the result is 0 and LANGUAGE is ignored. Otherwise the first known
// code in the colon-separated LANGUAGE wins, and failing that the locale's own code decides.
// Unknown codes give 0. C.UTF-8 is not treated as C, so LANGUAGE=de still gives 1.
TEST(LanguageFromEnvironment, FollowsTheLocaleVariablesAsGettextDoes) {
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int expected;
    } cases[] = {
        {"", "", "", "", 0},
        {"", "", "", "C.UTF-8", 0},
        {"", "", "", "de_DE.UTF-8", 1},
        {"", "", "", "es_MX.UTF-8", 2},
        {"", "", "", "pt_BR.UTF-8", 3},
        {"", "", "", "it_CH.UTF-8", 4},
        {"", "", "", "fr_CA.UTF-8@euro", 5},
        {"", "", "", "nl_NL.UTF-8", 0},
        // The more specific variable wins: LC_ALL, then LC_MESSAGES, then LANG.
        {"", "", "it_IT.UTF-8", "de_DE.UTF-8", 4},
        {"", "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", 5},
        // LANGUAGE is a list of preferences; the first known language in it counts ...
        {"nl:sv:pt_PT:de", "", "", "en_GB.UTF-8", 3},
        {"es", "", "", "de_DE.UTF-8", 2},
        // ... but none of it counts under the C locale, which scripts set for plain output.
        {"de", "C", "", "", 0},
        {"de", "", "", "POSIX", 0},
        {"de", "", "", "C.UTF-8", 1},
        {"nl:sv", "", "", "fr_FR.UTF-8", 5},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        const std::pair<const char*, const char*> variables[] = {{"LANGUAGE", c.language},
                                                                 {"LC_ALL", c.lcAll},
                                                                 {"LC_MESSAGES", c.lcMessages},
                                                                 {"LANG", c.lang}};
        for (const auto& [name, value] : variables)
            if (*value) environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        EXPECT_EQ(LanguageFromEnvironment(environment), c.expected)
            << c.language << " | " << c.lcAll << " | " << c.lcMessages << " | " << c.lang;
    }
}

TEST(HelpFilePath, TheLanguagesOwnHelpElseTheEnglishOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The files stay empty, because only whether a file exists decides the path.
    for (const char* name : {"slp_help.txt", "slp_help.de.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString english = folder.filePath("slp_help.txt");
    EXPECT_EQ(HelpFilePath(folder.path(), 0), english);
    EXPECT_EQ(HelpFilePath(folder.path(), 1), folder.filePath("slp_help.de.txt"));
    // A trailing slash on the folder must give the same path.
    EXPECT_EQ(HelpFilePath(folder.path() + "/", 1), folder.filePath("slp_help.de.txt"));
    // French has no help file here: the English one is shown rather than nothing.
    EXPECT_EQ(HelpFilePath(folder.path(), 5), english);
}

// Run against the real program folder, so a missing help file falls back to the English one and
// fails the name check.
TEST(HelpFilePath, EveryLanguageHasItsHelpBesideTheProgram) {
    for (const LanguageInfo& language : kLanguages)
        EXPECT_TRUE(QFileInfo(HelpFilePath(TestProgramFolder(), language.index))
                        .fileName()
                        .contains(language.index == 0 ? QStringLiteral("slp_help.txt")
                                                      : QStringLiteral(".%1.").arg(language.code)))
            << language.code;
}

} // namespace
