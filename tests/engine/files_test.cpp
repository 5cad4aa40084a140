// Whole-file encryption and decryption through the engine's routines: round trips over the
// sizes that matter, determinism and what seed_value may change.
#include "engine.h"
#include "engine_support.h"
#include "md5.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace support;

namespace {

// One file operation in the order the program performs it.
int run(bool encrypting, const std::string& in, const std::string& out, const Key& key,
        std::int32_t seed_value = 1000) {
    EXPECT_TRUE(tumbler::allocate_buffers());
    tumbler::operation_initialization(key.data(), encrypting ? 1 : 0, seed_value, 0);
    const int result = encrypting ? tumbler::encrypt_file(in.c_str(), out.c_str())
                                  : tumbler::decrypt_file(in.c_str(), out.c_str());
    tumbler::deallocate_buffers();
    return result;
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
        const tumbler::Md5Digest digest = tumbler::md5(cipher.data(), cipher.size());
        char hex[33];
        for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[std::size_t(i)]);
        EXPECT_STREQ(hex, c.md5) << c.what;
    }
}
