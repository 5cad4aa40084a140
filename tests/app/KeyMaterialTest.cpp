/*
 * These tests cover how a typed key becomes what the engine receives. Significant characters are
 * kept and upper-cased, then repeated to 64 characters and converted to Windows-1252 bytes, with
 * '?' for characters outside it. Stored key text is composed and only its spaces are trimmed and
 * shrunk. A four-digit checksum and a CRC-32 hex string are derived from the same normalised key.
 * MD5 digests are computed through a DigestLib loaded from the test program folder. Finally, the
 * no-key message is checked through a ScriptedDialogs object, which records message requests
 * instead of showing them.
 */
#include "key/KeyMaterial.h"

#include "AppTestHelpers.h"
#include "ScriptedDialogs.h"
#include "bindings/DigestLib.h"
#include "bindings/Utilpack.h"
#include "key/KeyChecksum.h"
#include "message/MessageDigest.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <gtest/gtest.h>
#include <random>

namespace {

TEST(NormaliseKey, KeepsSignificantCharactersInUpperCase) {
    EXPECT_EQ(NormaliseKey(""), "");
    // Blanks, tabs, line breaks and the 0x01 control are dropped; '!' is kept.
    EXPECT_EQ(NormaliseKey(" a b\tc\r\nd\x01 "), "ABCD");
    EXPECT_EQ(NormaliseKey(QString::fromUtf8("Grüße!")), QString::fromUtf8("GRÜSSE!"))
        << "upper case follows QString: ß becomes SS";
    // The rule looks at the low 8 bits of each code: U+0120 and U+2020 count as blanks.
    EXPECT_EQ(NormaliseKey(QString::fromUtf8("xĠy†z")), "XYZ");
}

// The significant characters are repeated and cut at 64. of33 doubled is 66 characters, so two are
// cut. "ABCDE" times 13 is 65, so one is cut. A key with no significant character gives an empty
// engine key, not 64 blanks.
TEST(EngineKey, RepeatsTheSignificantCharactersTo64) {
    const QString alphabet = "ABCDEFGHIJKLMNOP";
    const QString exact64 = QString("0123456789abcdef").repeated(4).toUpper();
    const QString of33 = QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456");
    const struct {
        QString key;
        QString engineKey;
    } cases[] = {
        {" a b c d e f g h i j k l m n o p ", alphabet.repeated(4)},
        {exact64, exact64},
        {of33, (of33 + of33).left(64)},
        {"a B c\nD e", QString("ABCDE").repeated(13).left(64)},
        {"", ""},
        {" \t\r\n ", ""}, // no significant character: treated as no key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineKey(c.key), c.engineKey) << c.key.toStdString();
        // For these ASCII keys the engine bytes equal the Latin-1 bytes of the engine key, and the
        // empty cases give empty bytes.
        EXPECT_EQ(BytesOf(EngineKeyBytes(c.key)), c.engineKey.toLatin1()) << c.key.toStdString();
    }
}

TEST(EngineKey, BytesAreWindows1252WithQuestionMarks) {
    const QByteArray bytes = BytesOf(EngineKeyBytes(QString::fromUtf8("é€Ω")));
    // Three significant characters repeated to 64 gives 21 full rounds plus one extra character.
    ASSERT_EQ(bytes.size(), 64);
    // é is upper-cased before conversion, so its byte is that of É. Ω has no Windows-1252 byte and
    // becomes '?'.
    EXPECT_EQ(bytes.left(6), QByteArray("\xC9\x80?\xC9\x80?"));
}

TEST(KeyCharactersWithoutByte, NamesEachSignificantCharacterOutsideWindows1252Once) {
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Plain ASCII key, 1234!?", ""},
        {"Ça coûte 50 € über‰", ""},               // all have Windows-1252 bytes
        {"αβγ kappa αβ", "αβγ"},                   // as typed, each once
        {"emoji 😀 and 😀", "😀"},                    // beyond the 16-bit range, kept whole
        {"blank beyond the code page:\u2003", ""}, // not significant, so not named
        // Characters above the blanks whose code has a low byte of 32 or less would not count
        // at all: "correct–horse—battery" would be "correcthorsebattery".
        {"correct–horse—battery “quoted” ‘x’ †", "–—“”‘’†"},
        {"kill ą ę č ď", "ąęčď"},
        {"U+10000 \U00010000 is dropped whole", "\U00010000"},
        {"e\u0301 and \u00e9 are one letter", ""}, // composed before it is judged
        {"q\u0301 has no composed form", "\u0301"},
    };
    // Expected results keep first-seen order and list each character once. A surrogate pair counts
    // as one character. Text is composed before judging, so a combining mark is named only when it
    // has no precomposed partner.
    for (const auto& c : cases)
        EXPECT_EQ(KeyCharactersWithoutByte(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.key;
}

TEST(StoredKeyText, IsComposedSoThatBothSpellingsOfAnAccentAreOneKey) {
    const QString decomposed = QString::fromUtf8("Cafe\u0301 cre\u0300me bru\u0302le\u0301e");
    const QString composed = QString::fromUtf8("Café crème brûlée");
    // Both spellings must yield the same engine bytes, or one typed accent would give a different
    // key.
    EXPECT_EQ(StoredKeyText(decomposed), composed);
    EXPECT_EQ(BytesOf(EngineKeyBytes(StoredKeyText(decomposed))),
              BytesOf(EngineKeyBytes(composed)));
}

TEST(StoredKeyText, DropsOuterSpacesAndShrinksInnerRuns) {
    EXPECT_EQ(StoredKeyText("   correct   horse  battery staple  "),
              "correct horse battery staple");
    // Only spaces are trimmed and shrunk: tabs and line breaks, even at the ends, stay as typed.
    EXPECT_EQ(StoredKeyText("\ttabs  and\r\nbreaks stay\t"), "\ttabs and\r\nbreaks stay\t");
    EXPECT_EQ(StoredKeyText("    "), "");
}

TEST(KeyChecksum, DependsOnlyOnSignificantCharacters) {
    const QString typed = "Correct horse battery staple 42";
    // These variants differ from typed only in case and blanks, so their significant characters
    // are the same.
    for (const QString& variant : {QString("correcthorsebatterystaple42"),
                                   QString("  CORRECT HORSE\nBATTERY\tSTAPLE  42\r\n")}) {
        EXPECT_EQ(EngineKey(variant), EngineKey(typed));
        EXPECT_EQ(KeyChecksum(variant), KeyChecksum(typed));
    }
    // Changing one significant character must change the checksum.
    EXPECT_NE(KeyChecksum("Correct horse battery staple 43"), KeyChecksum(typed));
}

TEST(KeyChecksum, ReadsTheCrcAsASignedNumber) {
    // CRC CBF43926 is -873187034 as a signed number: remainder -7034.
    EXPECT_EQ(KeyChecksum("123456789"), 8034);
    EXPECT_EQ(KeyChecksum(" 1234 5678 9\n"), 8034);
}

TEST(KeyChecksum, StaysWithinFourDigits) {
    // A fixed seed makes the 5000 random keys the same on every run. Codes up to 0x2FFF stay below
    // the surrogate range, so each QChar is one whole character.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(1, 64);
    std::uniform_int_distribution<int> code(1, 0x2FFF);
    for (int i = 0; i < 5000; ++i) {
        QString key;
        for (int n = length(random); n > 0; --n) key.append(QChar(code(random)));
        const int checksum = KeyChecksum(key);
        ASSERT_GE(checksum, 1000) << key.toStdString();
        ASSERT_LE(checksum, 9999) << key.toStdString();
    }
}

// Each character contributes only its low byte, and the result is eight upper-case hex digits.
// "ae" keeps its two leading zeros, and U+0131 hashes like '1', whose byte is 0x31.
TEST(Crc32Hex, IsTheZipCrcOfTheLowBytes) {
    const struct {
        QString text;
        const char* hex;
    } cases[] = {
        {"123456789", "CBF43926"}, // the standard check value
        {"", "00000000"},
        {"a", "E8B7BE43"},
        {"ae", "00E7DDCE"},                   // leading zeros kept
        {QString(QChar(0x0131)), "83DCEFB7"}, // U+0131 counts as its low byte "1"
    };
    for (const auto& c : cases) EXPECT_EQ(Crc32Hex(c.text), c.hex) << c.text.toStdString();
}

class TextDigest : public ::testing::Test {
  protected:
    // Each test loads its own DigestLib from the test program folder.
    DigestLib lib_{TestProgramFolder()};
};

// These are the RFC 1321 test-suite strings, checked through both the QString and the QByteArray
// overloads.
TEST_F(TextDigest, MatchesRfc1321) {
    const struct {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextMD5Hex(lib_, QString::fromLatin1(c.text)), c.hex) << c.text;
        EXPECT_EQ(TextMD5Hex(lib_, QByteArray(c.text)), c.hex) << c.text;
    }
}

TEST_F(TextDigest, TextGoesThroughTheCodePage) {
    // A QString is converted before hashing: a character with a Windows-1252 byte hashes as that
    // one byte, and one without hashes as UTF-8.
    EXPECT_EQ(TextMD5Hex(lib_, QString::fromUtf8("é")), "3406877694691DDD1DFB0ACA54681407")
        << "é is one Windows-1252 byte";
    EXPECT_EQ(TextMD5Hex(lib_, QString::fromUtf8("Ω")), "66118552832DC1B8223D8B3ABD7BF821")
        << "Ω is UTF-8";
}

// TextMD5 returns the 16 raw digest bytes. The count hashes only that many leading bytes, a count
// past the end uses the whole input, and 0 hashes nothing.
TEST_F(TextDigest, CountLimitsTheBytes) {
    const QByteArray abc = TextMD5(lib_, QByteArray("abc"));
    EXPECT_EQ(abc.size(), 16);
    EXPECT_EQ(abc.toHex().toUpper(), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(TextMD5(lib_, QByteArray("abcdef"), 3), abc);
    EXPECT_EQ(TextMD5(lib_, QString("abcdef"), 3), abc);
    EXPECT_EQ(TextMD5(lib_, QByteArray("abc"), 1000), abc) << "a count beyond the data";
    EXPECT_EQ(TextMD5(lib_, QByteArray("abc"), 0), TextMD5(lib_, QByteArray()));
}

TEST(NoKeyMessage, IsTitledForTheMode) {
    Utilpack utilpack(TestProgramFolder());
    ProgramText text(utilpack);
    ScriptedDialogs dialogs;
    // ASSERT stops here, so that the later title and text comparisons never run against program
    // text that failed to load.
    ASSERT_TRUE(text.LoadProgramText(TestProgramFolder(), "slp.dat", dialogs));
    text.SetLanguageIndex(ProgramText::kEnglish);

    // true must pick the encrypt title and false the decrypt title. The two requests are recorded
    // in call order, which the index checks below rely on.
    NoKeyMessage(dialogs, text, true);
    NoKeyMessage(dialogs, text, false);
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const MessageRequest& m : messages) {
        EXPECT_EQ(m.text, text.GetProgramText(Entry::kNoKeySpecified));
        EXPECT_EQ(m.icon, MsgIcon::None);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
    EXPECT_EQ(messages[0].title, text.GetProgramText(Entry::kEncryptTitle));
    EXPECT_EQ(messages[1].title, text.GetProgramText(Entry::kDecryptTitle));
    EXPECT_NE(messages[0].title, messages[1].title);
}

} // namespace
