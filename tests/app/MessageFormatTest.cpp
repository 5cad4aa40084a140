// The message package, the output file split and the ZIP disguise prefix.
#include "message/MessageFormat.h"

#include "bindings/DigestLib.h"
#include "message/Pipelines.h"
#include "message/RandomSequence.h"

#include <QCryptographicHash>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

// An independent MD5 for checking the digest that goes through libdigestlib.so.
QByteArray Md5Hex(const QByteArray& bytes) {
    // Upper-case hex, 32 characters for MD5, which is the form a package ends with; a lower-case
    // digest is rejected further down.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
}

// The digest is correct, so a malformed body gets past the digest check and fails on its layout.
QByteArray WithDigest(const QByteArray& body) {
    return body + Md5Hex(body);
}

// An empty string passes, so the digest's length is covered separately by the comparison with
// Md5Hex.
bool IsUpperHex(const QByteArray& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

class MessagePackageTest : public ::testing::Test {
  protected:
    DigestLib digest_;
};

// The layout is a five-digit text count, the text, a three-digit name count, the name, the payload
// and a 32-character digest over everything before it.
TEST_F(MessagePackageTest, TextOnlyPackageLayout) {
    const QByteArray text(42, 'm');
    RandomSequence random(99);
    // The assertions below bound the filler to 20000–50000 bytes, with no 0x00 or 0xFF byte.
    const QByteArray filler = random.RandomString(20000, 50000, 1, 254);
    QByteArray package;
    ASSERT_TRUE(BuildPackage(digest_, text, "", filler, package).ok());

    EXPECT_EQ(package.left(5), "00042");
    EXPECT_EQ(package.mid(5, 42), text);
    EXPECT_EQ(package.mid(47, 3), "000");
    // The payload starts at 50 = 5 count digits + 42 text bytes + 3 name-count digits, and the 32
    // digest characters are left off the end.
    const QByteArray payload = package.mid(50, package.size() - 50 - 32);
    EXPECT_GE(payload.size(), 20000);
    EXPECT_LE(payload.size(), 50000);
    EXPECT_FALSE(payload.contains('\0'));
    EXPECT_FALSE(payload.contains('\xFF'));
    const QByteArray digest = package.right(32);
    EXPECT_TRUE(IsUpperHex(digest)) << digest.constData();
    EXPECT_EQ(digest, Md5Hex(package.chopped(32)));
}

// The counts are zero-padded, and 99999 and 999 are the largest that fit. One more fails with the
// matching kind.
TEST_F(MessagePackageTest, CountFieldsAndTheirLimits) {
    struct Case {
        qsizetype textBytes;
        qsizetype nameBytes;
        std::optional<PackageFailure> failure;
        const char* textCount;
        const char* nameCount;
    };
    const Case cases[] = {
        {7, 0, std::nullopt, "00007", "000"},
        {1, 10, std::nullopt, "00001", "010"},
        {99999, 999, std::nullopt, "99999", "999"},
        {100000, 0, PackageFailure::TextTooLong, "", ""},
        {5, 1000, PackageFailure::NameTooLong, "", ""},
    };
    for (const Case& c : cases) {
        const QByteArray text(c.textBytes, 't');
        const QByteArray name(c.nameBytes, 'n');
        // The sentinel shows that a failed build leaves the output as it was.
        QByteArray header = "untouched";
        const PackageResult built = PackageHeader(text, name, header);
        ASSERT_EQ(built.ok(), !c.failure) << c.textBytes;
        if (c.failure) {
            EXPECT_EQ(built.kind(), *c.failure) << c.textBytes;
            EXPECT_EQ(header, "untouched");
            continue;
        }
        EXPECT_EQ(header, c.textCount + text + c.nameCount + name);
    }
}

TEST_F(MessagePackageTest, RoundTripWithAndWithoutAnAppendedFile) {
    // The explicit length keeps the NUL byte, and the content also carries 0xFF and CR LF to show
    // it is stored byte for byte.
    const QByteArray content("\x00\x01binary\xFF\r\n", 11);
    QByteArray package;
    ASSERT_TRUE(BuildPackage(digest_, "Hello, Zoë", "report.pdf", content, package).ok());
    MessagePackage read = ReadPackage(digest_, package);
    EXPECT_TRUE(read.status.ok());
    EXPECT_EQ(read.text, "Hello, Zoë");
    EXPECT_EQ(read.name, "report.pdf");
    EXPECT_EQ(read.content, content);

    // With no name, the trailing bytes are filler and are read back as empty content.
    ASSERT_TRUE(BuildPackage(digest_, "x", "", QByteArray(20000, '\x07'), package).ok());
    read = ReadPackage(digest_, package);
    EXPECT_TRUE(read.status.ok());
    EXPECT_EQ(read.text, "x");
    EXPECT_TRUE(read.name.isEmpty());
    EXPECT_TRUE(read.content.isEmpty()); // filler is not content
}

TEST_F(MessagePackageTest, DigestMismatchCarriesNothingButCanStillBeParsed) {
    QByteArray package;
    ASSERT_TRUE(BuildPackage(digest_, "secret text", "a.txt", "data", package).ok());
    package[6] = 'E'; // "sEcret"
    // ReadPackage checks the digest first and hands back no parts on a mismatch. ParsePackageBody
    // skips that check, so it still returns the altered text.
    const MessagePackage checked = ReadPackage(digest_, package);
    EXPECT_TRUE(checked.status.failedWith(PackageFailure::DigestMismatch));
    EXPECT_TRUE(checked.text.isEmpty());
    EXPECT_TRUE(checked.content.isEmpty());

    const MessagePackage parsed = ParsePackageBody(package);
    EXPECT_TRUE(parsed.status.ok());
    EXPECT_EQ(parsed.text, "sEcret text");
    EXPECT_EQ(parsed.name, "a.txt");
    EXPECT_EQ(parsed.content, "data");

    // A digest in lower case is not the package's digest.
    ASSERT_TRUE(BuildPackage(digest_, "abc", "", QByteArray(100, 'f'), package).ok());
    // Only the case of the digest changes, so any difference is in its letters alone.
    const QByteArray lower = package.chopped(32) + package.right(32).toLower();
    // A digest made only of digits would be unchanged by toLower and prove nothing.
    ASSERT_NE(lower, package) << "this digest has no letters";
    EXPECT_TRUE(ReadPackage(digest_, lower).status.failedWith(PackageFailure::DigestMismatch));
}

// In place, the parts are those ParsePackageBody copies; the content of an appended file is the
// package's own storage, so the plaintext is never held twice. A package without a file, one
// that cannot be read, and one whose storage is shared are left as they are.
TEST_F(MessagePackageTest, ParsingInPlaceGivesThePartsAndMovesOnlyAnUnsharedFile) {
    const QByteArray content("\x00\x01binary\xFF\r\n", 11);
    QByteArray withFile, withoutFile;
    ASSERT_TRUE(BuildPackage(digest_, "Hello", "report.pdf", content, withFile).ok());
    ASSERT_TRUE(BuildPackage(digest_, "Hi", "", QByteArray(300, 'f'), withoutFile).ok());
    struct Case {
        const char* label;
        QByteArray package;
        bool shared;
        bool moves;
    } cases[] = {
        {"file", withFile, false, true},
        {"file, storage shared", withFile, true, false},
        {"no file", withoutFile, false, false},
        {"unreadable", WithDigest("00010abc000"), false, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Detaching gives each case its own storage, so the pointer comparison below shows whether
        // the content reuses it.
        c.package.detach();
        // When shared, other holds a second reference to the same storage, which must keep its
        // bytes.
        const QByteArray other = c.shared ? c.package : QByteArray();
        // Built from a pointer and size, this is a separate copy that stays fixed whatever happens
        // to c.package.
        const QByteArray before(c.package.constData(), c.package.size());
        const char* storage = c.package.constData();
        const MessagePackage expected = ParsePackageBody(before);

        const MessagePackage parsed = ParsePackageBodyInPlace(c.package);
        EXPECT_EQ(parsed.status, expected.status);
        EXPECT_EQ(parsed.text, expected.text);
        EXPECT_EQ(parsed.name, expected.name);
        EXPECT_EQ(parsed.content, expected.content);
        // A move leaves the package empty and the content pointing at the package's old storage.
        if (c.moves) {
            EXPECT_TRUE(c.package.isEmpty());
            EXPECT_EQ(parsed.content.constData(), storage);
        } else {
            EXPECT_EQ(c.package, before);
        }
        if (c.shared) {
            EXPECT_EQ(other, before);
        }
    }
}

// Counts must be plain digits, with no blank or sign, and must not point past the data. Both the
// digest-checking and the non-checking parser reject each case.
TEST_F(MessagePackageTest, MalformedPackagesAreUnreadableWithAValidDigest) {
    struct Case {
        const char* label;
        QByteArray body;
    };
    const Case cases[] = {
        {"TextCountNotDigits", "0000aabc000"},    {"TextCountWithBlank", " 0003abc000"},
        {"TextCountWithSign", "+0003abc000"},     {"TextCountBeyondData", "00010abc000"},
        {"NameCountMissing", "00003abc00"},       {"NameCountNotDigits", "00003abc0x0"},
        {"NameCountBeyondData", "00003abc005ab"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(
            ReadPackage(digest_, WithDigest(c.body)).status.failedWith(PackageFailure::Unreadable))
            << c.label;
        EXPECT_TRUE(
            ParsePackageBody(WithDigest(c.body)).status.failedWith(PackageFailure::Unreadable))
            << c.label;
    }
    // Shorter than the smallest package ("00000" "000" and a digest).
    const QByteArray smallest = WithDigest("00000000");
    EXPECT_TRUE(ReadPackage(digest_, smallest).status.ok());
    EXPECT_TRUE(
        ReadPackage(digest_, smallest.chopped(1)).status.failedWith(PackageFailure::Unreadable));
    EXPECT_TRUE(ParsePackageBody(smallest.right(39)).status.failedWith(PackageFailure::Unreadable));
    EXPECT_TRUE(ReadPackage(digest_, "").status.failedWith(PackageFailure::Unreadable));
}

// A received name as it is saved: inside the chosen folder, never hidden, nothing in it that
// steers a terminal or shows the name in another order than it is stored.
TEST(SafeFileNameTest, KeepsNamesInTheFolderVisibleAndInTheirOrder) {
    const std::pair<QString, QString> cases[] = {
        {"report.pdf", "report.pdf"},
        {"..hidden", "hidden"},
        {".bashrc", "bashrc"},
        {QString::fromUtf8("Zo\xC3\xAB.txt"), QString::fromUtf8("Zo\xC3\xAB.txt")},
        {"", "appended-file"},
        {".", "appended-file"},
        {"..", "appended-file"},
        {"../etc/passwd", "passwd"},
        {"/etc/passwd", "passwd"},
        {"a/b", "b"},
        {QString::fromLatin1("nul\0.txt", 8), "nul_.txt"},
        {"tab\t.txt", "tab_.txt"},
        {"line\n.txt", "line_.txt"},
        {"del\x7F.txt", "del_.txt"},
        {"esc\x1B[2J.txt", "esc_[2J.txt"},
        {QStringLiteral("invoice\u202Efdp.sh"), "invoice_fdp.sh"},
        {QStringLiteral("csi\u009B31m osc\u009D0;x\u009C nel\u0085.txt"),
         "csi_31m osc_0;x_ nel_.txt"},
        {QStringLiteral("a\u2028b\u2029c.txt"), "a_b_c.txt"},
        {QStringLiteral("\u200Eltr\u200Frtl\u202Aemb\u202Cpop.txt"), "_ltr_rtl_emb_pop.txt"},
        {QStringLiteral("\u2066iso\u2067late\u2068d\u2069.txt"), "_iso_late_d_.txt"},
        {QStringLiteral("\u061Calm.txt"), "_alm.txt"},
        {QStringLiteral("\u00A0nbsp \u00E9t\u00E9.txt"),
         QStringLiteral("\u00A0nbsp \u00E9t\u00E9.txt")},
    };
    // The name is shown as hex because many cases hold invisible characters.
    for (const auto& [name, saved] : cases)
        EXPECT_EQ(SafeAppendedFileName(name), saved) << name.toUtf8().toHex().constData();
}

// Byte 11 gives the length of the prefix to skip. A file under 12 bytes, or a prefix longer than
// the file, is unreadable. A prefix equal to the file length is readable with empty ciphertext;
// for example, 37 prefix bytes followed by "cipher" leave "cipher".
TEST(OutputFileTest, SplitsAtThePrefixLengthByte) {
    struct Case {
        const char* label;
        QByteArray file;
        bool readable;
        QByteArray ciphertext;
    };
    QByteArray twelve(12, 'p');
    twelve[11] = 12;
    QByteArray overrun = twelve;
    overrun[11] = 13;
    QByteArray normal(37, 'p');
    normal[11] = 37;
    normal += "cipher";
    const Case cases[] = {
        {"Empty", "", false, ""},
        {"ElevenBytes", QByteArray(11, '\x05'), false, ""},
        {"PrefixIsWholeFile", twelve, true, ""},
        {"PrefixPastTheEnd", overrun, false, ""},
        {"Normal", normal, true, "cipher"},
    };
    for (const Case& c : cases) {
        const OutputFileSplit split = SplitOutputFile(c.file);
        EXPECT_EQ(split.readable, c.readable) << c.label;
        EXPECT_EQ(split.ciphertext, c.ciphertext) << c.label;
    }
}

// --- Disguise prefix --------------------------------------------------------------------------

quint32 LittleEndian(const QByteArray& bytes, int offset, int size) {
    // Bytes are combined from the last one down, so bytes 0x01 0x02 give 0x0201.
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

TEST(ZipDisguiseTest, EveryPrefixHasTheFixedFieldsAndConsistentLengths) {
    // The extensions are three-letter groups packed together; an index divisible by 3 shows the
    // name's suffix matched a whole group.
    const QByteArray extensions = "docxlstxtxmlprnpdfpptrtfodtodslwp";
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        RandomSequence random(seed);
        const QByteArray prefix = MakeZipDisguise(seed * 1000u, random);
        SCOPED_TRACE(seed);
        ASSERT_GE(prefix.size(), 12);
        // The ZIP local file header signature, followed by the two fixed bytes the prefix always
        // carries.
        EXPECT_EQ(prefix.left(6), QByteArray("PK\x03\x04\x14\x00", 6));
        const int length = static_cast<unsigned char>(prefix[11]);
        EXPECT_GE(length, 37);
        EXPECT_LE(length, 42);
        // Byte 11 gives the prefix's own length, as SplitOutputFile expects.
        EXPECT_EQ(prefix.size(), length);
        // The name field fills the bytes from 30 to the end of the prefix.
        EXPECT_EQ(LittleEndian(prefix, 26, 2), static_cast<quint32>(length - 30));
        EXPECT_TRUE(LittleEndian(prefix, 6, 2) == 0 || LittleEndian(prefix, 6, 2) == 2);
        EXPECT_TRUE(LittleEndian(prefix, 8, 2) == 0 || LittleEndian(prefix, 8, 2) == 8);
        EXPECT_GE(static_cast<unsigned char>(prefix[12]), 52);
        EXPECT_LE(static_cast<unsigned char>(prefix[12]), 64);
        EXPECT_GE(static_cast<unsigned char>(prefix[13]), 60);
        EXPECT_LE(static_cast<unsigned char>(prefix[13]), 64);
        EXPECT_GE(LittleEndian(prefix, 28, 2), 1u);
        EXPECT_LE(LittleEndian(prefix, 28, 2), 126u);

        const QByteArray name = prefix.mid(30);
        // The name is letters, a dot and a three-letter extension, so 30 + letters + 1 + 3 =
        // length.
        const int letters = length - 34;
        for (char c : name.left(letters)) EXPECT_TRUE(c >= 'a' && c <= 'z') << name.constData();
        EXPECT_EQ(name[letters], '.');
        const qsizetype at = extensions.indexOf(name.mid(letters + 1));
        EXPECT_TRUE(at >= 0 && at % 3 == 0) << name.constData();
    }
}

TEST(ZipDisguiseTest, TheSameSequenceGivesTheSamePrefix) {
    RandomSequence first(4242);
    RandomSequence second(4242);
    const QByteArray a = MakeZipDisguise(123456, first);
    EXPECT_EQ(MakeZipDisguise(123456, second), a);
    // Equal next values after the call show that both sequences consumed the same number of draws.
    EXPECT_EQ(first.next(), second.next()); // both drew the same number of values
    RandomSequence other(4243);
    // A different seed must give a different prefix.
    EXPECT_NE(MakeZipDisguise(123456, other), a);
}

// The made-up sizes: U = L(100+a)/100 and C = Ub/100, each rounded half to even. a and b are
// the 11th and 12th values the sequence gives (after n, two fractions, bytes 10, 12, 13 and
// the four bytes at 14).
TEST(ZipDisguiseTest, SizesRoundHalfToEven) {
    int uncompressedTies = 0;
    int compressedTies = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        for (quint32 length : {1u, 5u, 10u, 25u, 50u, 75u, 150u, 1234567u, 4000000000u}) {
            RandomSequence random(seed);
            RandomSequence replay(seed);
            const QByteArray prefix = MakeZipDisguise(length, random);
            // Replays the draws made before a and b: three from next and seven bytes, in the order
            // the comment above lists.
            for (int skip = 0; skip < 3; ++skip) replay.next();
            for (int skip = 0; skip < 7; ++skip) replay.RandomInteger(0, 255);
            const int a = replay.RandomInteger(5, 15);
            const int b = replay.RandomInteger(40, 75);

            // Exact halves are exact in binary, so nearbyint's ties-to-even decides them.
            const double uncompressed = std::nearbyint(length * (100.0 + a) / 100.0);
            const double compressed = std::nearbyint(uncompressed * b / 100.0);
            // The ties are counted so the test fails if no seed and length ever hit an exact half,
            // which would leave the rounding rule untested.
            uncompressedTies += (static_cast<quint64>(length) * (100 + a)) % 100 == 50;
            compressedTies += static_cast<quint64>(uncompressed * b) % 100 == 50;
            // Offset 22 holds the uncompressed size. Values past 32 bits, such as 4000000000 ×
            // 1.15, are cut to their low 32 bits because the field has four bytes.
            EXPECT_EQ(LittleEndian(prefix, 22, 4),
                      static_cast<quint32>(static_cast<quint64>(uncompressed)))
                << seed << " " << length;
            // Offset 18 holds the made-up compressed size, cut to 32 bits in the same way.
            EXPECT_EQ(LittleEndian(prefix, 18, 4),
                      static_cast<quint32>(static_cast<quint64>(compressed)))
                << seed << " " << length;
        }
    }
    EXPECT_GT(uncompressedTies, 0);
    EXPECT_GT(compressedTies, 0);
}

} // namespace
