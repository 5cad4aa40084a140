// MD5 through libdigestlib.so: the test suite of RFC 1321, fed whole and piece by piece.
#include "bindings/DigestLib.h"

#include "OutsideTestSupport.h"

namespace {

// One RFC 1321 test message with its expected digest as 32 lowercase hex digits, the form
// QByteArray::toHex produces.
struct Vector {
    const char* message;
    const char* digest;
};

// RFC 1321, appendix A.5.
constexpr Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(DigestLib, Rfc1321TestSuite) {
    DigestLib digest;
    for (const Vector& v : kRfc1321) {
        // md5 gives the 16 raw digest bytes, and toHex turns them into the 32-character form held
        // in the table. The message is streamed into the failure text so that a failing vector
        // names itself.
        EXPECT_EQ(digest.md5(QByteArray(v.message)).toHex(), QByteArray(v.digest)) << v.message;
    }
}

TEST(DigestLib, PiecewiseUpdatesGiveTheSameDigest) {
    DigestLib digest;
    const QByteArray data = outside_test::RandomBytes(100003, 7);
    // The piece sizes sit around the 64-byte MD5 block, and 100003 is a multiple of none of them
    // above 1, so each run also ends on a short piece. For example, 100003 = 1538 × 65 + 33 and
    // 100003 = 1562 × 64 + 35.
    for (int piece : {1, 63, 64, 65, 4096}) {
        // Value-initialised, so every field starts zeroed before beginDigest sees it.
        MD5Context2 context{};
        digest.beginDigest(&context);
        for (qsizetype offset = 0; offset < data.size(); offset += piece) {
            // The length is capped at what is left, so the last piece stops at the end of the
            // data. The result is narrowed to the int count the call takes.
            const auto length = static_cast<int>(std::min<qsizetype>(piece, data.size() - offset));
            digest.addToDigest(&context, data.constData() + offset, length);
        }
        unsigned char result[16] = {};
        digest.finishDigest(result, &context);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(result), 16), digest.md5(data)) << piece;
        // After finishDigest, the context's state pointer must be null.
        EXPECT_EQ(context.state, nullptr) << "Final releases the context";
    }
}

TEST(DigestLib, UpdateThatCannotBeTakenSpoilsTheDigest) {
    // A digest of part of the data must never pass for the digest of all of it.
    DigestLib digest;
    MD5Context2 context{};
    digest.beginDigest(&context);
    digest.addToDigest(&context, "abc", 3);
    // A negative length cannot be taken. It must spoil the whole digest, not just be skipped.
    digest.addToDigest(&context, "def", -3);
    unsigned char result[16];
    // The result is prefilled with 0xAA, so a finishDigest that writes nothing cannot pass as the
    // expected all-zero result.
    std::fill(std::begin(result), std::end(result), 0xAA);
    digest.finishDigest(result, &context);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(result), 16), QByteArray(16, '\0'));
}

} // namespace
