// Whole-file encryption and decryption through the engine's routines: round trips over the
// sizes that matter, determinism and what seed_value may change.
#include "cipher_vectors.h"
#include "engine.h"
#include "engine_support.h"
#include "md5.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>

using namespace support;

namespace {

// One file operation in the order the program performs it.
int run(bool encrypting, const std::string& in, const std::string& out, const Key& key,
        std::int32_t seed_value = 1000, std::int32_t dummy = 0) {
    EXPECT_TRUE(tumbler::allocate_buffers());
    tumbler::operation_initialization(key.data(), encrypting ? 1 : 0, seed_value, dummy);
    const int result = encrypting ? tumbler::encrypt_file(in.c_str(), out.c_str())
                                  : tumbler::decrypt_file(in.c_str(), out.c_str());
    tumbler::deallocate_buffers();
    return result;
}

std::string md5_hex(const Bytes& data) {
    const tumbler::Md5Digest digest = tumbler::md5(data.data(), data.size());
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[std::size_t(i)]);
    return hex;
}

// n letters from the first alphabet_size of a..z, picked by the classic ANSI C LCG: easy to
// produce in any language, and it compresses into well-filled dictionaries.
Bytes lcg_letters(std::size_t n, std::uint32_t alphabet_size) {
    Bytes out(n);
    std::uint32_t x = 1;
    for (auto& byte : out) {
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        byte = std::uint8_t('a' + (x >> 16) % alphabet_size);
    }
    return out;
}

} // namespace

TEST(Files, RoundTripOverBlockBoundariesBothFlagsAndAllWidths) {
    struct Case {
        std::size_t size;
        bool text;
    };
    const Case cases[] = {
        {0, true},     {1, true},      {2, false},     {6151, true},   {6152, false},
        {6153, true},  {10231, false}, {10232, true},  {10233, false}, {10232, false},
        {61440, true}, {61440, false}, {250000, true},
    };
    TempDir dir;
    std::set<int> widths, flags;
    int key_seed = 0;
    for (const Case& c : cases) {
        // Several keys per case, so the per-block width and flag take all their values.
        for (int k = 0; k < 3; ++k, ++key_seed) {
            SCOPED_TRACE("size " + std::to_string(c.size) + (c.text ? " text" : " random") +
                         " key " + std::to_string(key_seed));
            const Key key = make_key(std::uint32_t(key_seed));
            const Bytes plain =
                c.text ? text_bytes(c.size, key_seed) : random_bytes(c.size, key_seed);
            write_file(dir.path("plain"), plain);
            ASSERT_EQ(run(true, dir.path("plain"), dir.path("cipher"), key), 0);
            if (c.size > 0) {
                widths.insert(tumbler::state().code_width);
                flags.insert(tumbler::state().compressed);
            }
            const Bytes cipher = read_file(dir.path("cipher"));
            EXPECT_EQ(cipher.empty(), plain.empty());
            if (c.size == 1) {
                EXPECT_GE(cipher.size(), 257u); // one record: prefix and one byte
            }
            ASSERT_EQ(run(false, dir.path("cipher"), dir.path("back"), key), 0);
            EXPECT_EQ(read_file(dir.path("back")), plain);
        }
    }
    EXPECT_EQ(widths, (std::set<int>{10, 11, 12}));
    EXPECT_EQ(flags, (std::set<int>{0, 1}));
}

TEST(Files, SameInputKeyAndSeedGiveTheSameFileAndTheSeedOnlyMovesPrefixFiller) {
    TempDir dir;
    const Key key = make_key(42);
    // One block: its prefix is at most 383 bytes; everything after that must not change.
    write_file(dir.path("small"), text_bytes(5000, 1));
    ASSERT_EQ(run(true, dir.path("small"), dir.path("a"), key, 7), 0);
    ASSERT_EQ(run(true, dir.path("small"), dir.path("b"), key, 7), 0);
    ASSERT_EQ(run(true, dir.path("small"), dir.path("c"), key, 8), 0);
    const Bytes a = read_file(dir.path("a")), b = read_file(dir.path("b")),
                c = read_file(dir.path("c"));
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), c.size());
    std::size_t last_difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != c[i]) last_difference = i;
    EXPECT_GT(last_difference, 0u);
    EXPECT_LT(last_difference, 383u);

    // Several blocks: still the same length and the same plaintext back.
    const Bytes plain = random_bytes(40000, 2);
    write_file(dir.path("large"), plain);
    ASSERT_EQ(run(true, dir.path("large"), dir.path("d"), key, 1), 0);
    ASSERT_EQ(run(true, dir.path("large"), dir.path("e"), key, 123456), 0);
    EXPECT_NE(read_file(dir.path("d")), read_file(dir.path("e")));
    EXPECT_EQ(read_file(dir.path("d")).size(), read_file(dir.path("e")).size());
    for (const char* name : {"d", "e"}) {
        ASSERT_EQ(run(false, dir.path(name), dir.path("back"), key), 0);
        EXPECT_EQ(read_file(dir.path("back")), plain);
    }
}

TEST(Files, PathsLongerThanTheOldFixedFieldsWork) {
    TempDir dir;
    std::string folder = dir.root().string();
    for (int i = 0; i < 6; ++i) folder += "/" + std::string(100, char('a' + i));
    std::filesystem::create_directories(folder);
    const Key key = make_key(3);
    const Bytes plain = text_bytes(3000, 3);
    write_file(folder + "/plain", plain);
    ASSERT_GT(folder.size(), 600u);
    ASSERT_EQ(run(true, folder + "/plain", folder + "/cipher", key), 0);
    ASSERT_EQ(run(false, folder + "/cipher", folder + "/back", key), 0);
    EXPECT_EQ(read_file(folder + "/back"), plain);
}

// Ciphertext is part of the format: these digests were taken from the straightforward
// implementation of the cipher, so that no optimisation can change a single byte unnoticed.
TEST(Files, CiphertextStaysByteForByteTheSame) {
    struct Case {
        const char* what;
        Bytes plain;
        const char* md5;
    };
    const Case cases[] = {
        {"text, several blocks", text_bytes(60000, 21), "6f5c8c9de05f377621d8d1540319d483"},
        {"random, several blocks", random_bytes(60000, 22), "1a4069f3cb81b0b80422e2d3d5ee9232"},
        {"one byte", Bytes{0x41}, "29f2026efa651ee44cc538cac50555ec"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        write_file(dir.path("plain"), c.plain);
        ASSERT_EQ(run(true, dir.path("plain"), dir.path("cipher"), make_key(77), 4242), 0);
        const Bytes cipher = read_file(dir.path("cipher"));
        EXPECT_EQ(md5_hex(cipher), c.md5) << c.what;
    }
}

// Vectors computed by a second implementation of the cipher, written independently from the
// same description (a slow one in another language): they agree with this engine on decoy
// records, on blocks that compress into full dictionaries, and on zeros.
TEST(Files, CiphertextMatchesAnIndependentImplementation) {
    struct Case {
        const char* what;
        Bytes plain;
        std::int32_t seed_value;
        std::int32_t dummy;
        std::size_t size;
        const char* md5;
    };
    const Case cases[] = {
        {"sixteen letters", lcg_letters(40000, 16), 4242, 0, 27517,
         "d9c1107d78508e2a2e83cbefc6cc88dc"},
        {"all zeros", Bytes(25000, 0), 0, 0, 1820, "bc8a7a866490a1ab43a8011f6a0665a0"},
        {"decoy records", lcg_letters(12000, 16), 7, 1, 11311, "990003afb7914212b0e29266b6c4a8ee"},
    };
    const char text[] = "Sealpost test vector key: 0123456789 abcdefghijklmnopqrstuvwxyz!";
    static_assert(sizeof text - 1 == 64);
    Key key;
    std::copy_n(text, 64, key.begin());
    TempDir dir;
    for (const Case& c : cases) {
        write_file(dir.path("plain"), c.plain);
        ASSERT_EQ(run(true, dir.path("plain"), dir.path("cipher"), key, c.seed_value, c.dummy), 0)
            << c.what;
        const Bytes cipher = read_file(dir.path("cipher"));
        EXPECT_EQ(cipher.size(), c.size) << c.what;
        EXPECT_EQ(md5_hex(cipher), c.md5) << c.what;
    }
}

// The whole ciphertext of a one-record and a two-record input, byte for byte: a failure names
// the first byte that differs, where a digest only says that something did.
TEST(Files, CiphertextMatchesTheFullVectors) {
    using namespace cipher_vectors;
    struct Case {
        const char* what;
        Bytes plain;
        std::int32_t seed_value;
        Bytes cipher;
    };
    const Case cases[] = {
        {"one record", Bytes(kOneRecordPlain, kOneRecordPlain + sizeof kOneRecordPlain - 1),
         kOneRecordSeed, Bytes(std::begin(kOneRecordCipher), std::end(kOneRecordCipher))},
        {"two records", Bytes(kTwoRecordZeros, 0), kTwoRecordSeed,
         Bytes(std::begin(kTwoRecordCipher), std::end(kTwoRecordCipher))},
    };
    static_assert(sizeof kKey - 1 == 64);
    Key key;
    std::copy_n(kKey, 64, key.begin());
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.path("plain"), c.plain);
        ASSERT_EQ(run(true, dir.path("plain"), dir.path("cipher"), key, c.seed_value), 0);
        const Bytes cipher = read_file(dir.path("cipher"));
        const auto [mine, expected] =
            std::mismatch(cipher.begin(), cipher.end(), c.cipher.begin(), c.cipher.end());
        EXPECT_TRUE(mine == cipher.end() && expected == c.cipher.end())
            << "first difference at byte " << (mine - cipher.begin()) << " of " << cipher.size()
            << " (expected " << c.cipher.size() << " bytes)";
        // The vector decrypts back to its input.
        write_file(dir.path("vector"), c.cipher);
        ASSERT_EQ(run(false, dir.path("vector"), dir.path("back"), key), 0);
        EXPECT_EQ(read_file(dir.path("back")), c.plain);
    }
}
