/*
 * Tests the conversions between QString and the program's bytes. Text that Windows-1252 can hold
 * is written one byte per character, and any other text is written as UTF-8. Bytes are read as
 * UTF-8 only when they are valid UTF-8, and as Windows-1252 otherwise. Most cases check both
 * directions, so a round trip must give back what went in; a lossy key form and lower-casing of
 * file names are checked too.
 */
#include "text/CodePage.h"

#include "AppTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// Each row is checked in both directions, so the bytes must also read back to exactly the same
// text.
TEST(CodePage, Windows1252TextTakesOneBytePerCharacter) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {QString::fromUtf8("€ Š œ Ÿ"), "\x80 \x8A \x9C \x9F"},
        {QString::fromUtf8("Grüße, déjà vu – “quoted”…"),
         "Gr\xFC\xDF"
         "e, d\xE9j\xE0 vu \x96 \x93quoted\x94\x85"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToCodePage(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(FromCodePage(c.bytes), c.text) << c.text.toStdString();
    }
}

// Taken together, the 256 values are not valid UTF-8, so they are read one character per byte;
// both the normal and the lossy form must then give every byte value back.
TEST(CodePage, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = FromCodePage(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToCodePage(text), all);
    EXPECT_EQ(ToWindows1252Lossy(text), all);
}

// U+0080 is included because the byte 0x80 stands for the euro sign, as the first test shows, so
// U+0080 itself has no Windows-1252 byte.
TEST(CodePage, TextBeyondWindows1252IsUtf8) {
    for (const QString& text : {QString::fromUtf8("Καλημέρα"), QString::fromUtf8("mixed € and Ω"),
                                QString::fromUtf8("emoji 😀 here"), QString(QChar(0x0080))}) {
        EXPECT_EQ(ToCodePage(text), text.toUtf8()) << text.toStdString();
        EXPECT_EQ(FromCodePage(text.toUtf8()), text) << text.toStdString();
    }
}

TEST(CodePage, Windows1252TextThatWouldPassForUtf8GoesOutAsUtf8) {
    // "Ã©tÃ©" in Windows-1252 is C3 A9 74 C3 A9, which is UTF-8 for "été".
    const QString text = QString::fromUtf8("Ã©tÃ© and ã©©.txt");
    // Sending the Windows-1252 bytes would make FromCodePage read them as UTF-8 and give "été", so
    // UTF-8 is sent to keep the round trip.
    EXPECT_EQ(ToCodePage(text), text.toUtf8());
    EXPECT_EQ(FromCodePage(ToCodePage(text)), text);
    // A Windows-1252 text that is no UTF-8 keeps its one byte per character.
    EXPECT_EQ(ToCodePage(QString::fromUtf8("été")), QByteArray("\xE9t\xE9"));
}

TEST(CodePage, MalformedUtf8IsReadAsWindows1252) {
    const QByteArray cases[] = {
        "\xC0\xAF",         // overlong "/"
        "\xED\xA0\x80",     // a surrogate
        "ok \xE2\x82",      // cut off at the end
        "\xF4\x90\x80\x80", // above U+10FFFF
        "caf\xE9",          // plain Windows-1252
    };
    // Each invalid sequence must give one character per byte and return to the same bytes, so no
    // input byte is lost or merged.
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(IsValidUtf8(bytes)) << bytes.toHex().toStdString();
        EXPECT_EQ(FromCodePage(bytes).size(), bytes.size()) << bytes.toHex().toStdString();
        EXPECT_EQ(ToCodePage(FromCodePage(bytes)), bytes) << bytes.toHex().toStdString();
    }
}

// Ω becomes one '?', and the emoji, which is two UTF-16 code units, becomes two, so the length
// matches the QString's size.
TEST(CodePage, LossyKeyBytesKeepOneBytePerCodeUnit) {
    EXPECT_EQ(ToWindows1252Lossy(QString::fromUtf8("aé€Ωx😀")), QByteArray("a\xE9\x80?x??"));
    EXPECT_EQ(ToWindows1252Lossy(""), QByteArray());
}

// All the Windows-1252 capitals beyond ASCII lower, Š, Ÿ and Œ among them; ×, a symbol, and digits
// stay as they are.
TEST(CodePage, FileNamesAreLowerCasedBeyondAscii) {
    EXPECT_EQ(LowerFileName(QString::fromUtf8("ŠŸÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝ")),
              QString::fromUtf8("šÿàáâãäåçèéêëìíîïðñòóôõöøùúûüý"));
    EXPECT_EQ(LowerFileName("Report.TXT"), "report.txt");
    EXPECT_EQ(LowerFileName(QString::fromUtf8("ÉTÉ 2024 × Œuvre.PDF")),
              QString::fromUtf8("été 2024 × œuvre.pdf"));
}

} // namespace
