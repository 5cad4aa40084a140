// The generators and keyed routines, checked against values worked out by hand.
#include "engine.h"
#include "md5.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <vector>

using namespace tumbler;

namespace {

std::vector<int> draws(int count, std::uint8_t (Generators::*draw)(), Generators& g) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back((g.*draw)());
    return out;
}

} // namespace

// The expected bytes below were worked out from the recurrences alone, with arbitrary-precision
// integers (Python): state' = state * 5357777 + 9883902 mod 2^32 for A, and for B
// state' = (state mod 127773) * 16807 - (state div 127773) * 2836 mod 2^32.
TEST(Generators, LcgHandsOutThreeUpperBytesPerState) {
    Generators g;
    g.lcg_state = 0;
    g.lcg_position = 4;
    // 0 -> 0x0096D0FE -> 0xB8D3F05C; the lowest byte of each state is never handed out.
    EXPECT_EQ(draws(6, &Generators::A, g), (std::vector<int>{0xD0, 0x96, 0x00, 0xF0, 0xD3, 0xB8}));
}

TEST(Generators, PmHandsOutThreeLowerBytesAndWrapsInsteadOfCorrecting) {
    struct Case {
        std::uint32_t state;
        std::vector<int> bytes;
    } cases[] = {
        // 1 -> 16807 (0x41A7) -> 282475249 (0x10D63AF1): the top byte 0x10 is never handed out.
        {1, {0xA7, 0x41, 0x00, 0xF1, 0x3A, 0xD6}},
        // 127773 -> 0 * 16807 - 1 * 2836 wraps to 0xFFFFF4EC (the textbook generator would add
        // 2^31 - 1); that state is divided unsigned next: 0xFD293542.
        {127773, {0xEC, 0xF4, 0xFF, 0x42, 0x35, 0x29}},
        // A result of exactly 0 becomes 2^31 - 1.
        {0, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        Generators g;
        g.pm_state = c.state;
        g.pm_position = 3;
        EXPECT_EQ(draws(int(c.bytes.size()), &Generators::B, g), c.bytes) << c.state;
    }
}

TEST(Generators, FillerIsTheClassicRecurrenceNotThePlatformRand) {
    filler_seed(1);
    EXPECT_EQ(filler_rand(), 41u);
    EXPECT_EQ(filler_rand(), 18467u);
    EXPECT_EQ(filler_rand(), 6334u);
}

TEST(Generators, InitializationDependsOnTheKeyOnly) {
    std::uint8_t key[64];
    std::iota(key, key + 64, std::uint8_t(1));
    operation_initialization(key, 1, 5, 0);
    const Generators first = state().draws.where();
    operation_initialization(key, 0, 99999, 0); // direction and seed only move the filler
    EXPECT_EQ(state().draws.where().lcg_state, first.lcg_state);
    EXPECT_EQ(state().draws.where().pm_state, first.pm_state);
    const Md5Digest digest = md5(key, 64);
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), state().digest_pool));
    key[63] ^= 1;
    operation_initialization(key, 1, 5, 0);
    EXPECT_NE(state().draws.where().lcg_state, first.lcg_state);
}

// Nothing derived from the key outlives an operation: deallocate_buffers leaves the key copy,
// the key schedule and all three generators as they were before the first seeding.
TEST(Generators, DeallocateBuffersLeavesNoKeyOrGeneratorState) {
    std::uint8_t key[64];
    std::iota(key, key + 64, std::uint8_t(7));
    ASSERT_TRUE(allocate_buffers());
    operation_initialization(key, 1, 5, 0);
    block_key_setup();
    const EngineState& s = state();
    ASSERT_TRUE(std::equal(key, key + 64, s.key));
    ASSERT_NE(s.draws.where().lcg_state, 0u);

    deallocate_buffers();
    const auto zero = [](const auto& array) {
        return std::all_of(std::begin(array), std::end(array), [](auto v) { return v == 0; });
    };
    EXPECT_TRUE(zero(s.key));
    EXPECT_TRUE(zero(s.digest_pool));
    EXPECT_TRUE(zero(s.subblock_key));
    EXPECT_TRUE(zero(s.previous));
    EXPECT_TRUE(zero(s.interleave));
    EXPECT_TRUE(zero(s.permutation));
    EXPECT_EQ(s.draws.where().lcg_state, 0u);
    EXPECT_EQ(s.draws.where().pm_state, 0u);
    EXPECT_EQ(filler_rand(), 41u); // the first draw after the unseeded state 1
    EXPECT_FALSE(s.allocated);
}

namespace {

// The "Locked:" kilobytes of the mapping that holds address, from /proc/self/smaps.
long locked_kilobytes_at(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
            continue;
        }
        if (inside && line.rfind("Locked:", 0) == 0) return std::stol(line.substr(7));
    }
    return -1;
}

} // namespace

TEST(Generators, TheKeyAndTheGeneratorStateLiveInLockedMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers turn mlock into a call that locks nothing";
#endif
    static std::uint8_t probe[4096] __attribute__((aligned(4096)));
    if (::mlock(probe, sizeof probe) != 0) GTEST_SKIP() << "this process may not lock memory";
    ::munlock(probe, sizeof probe);
    ASSERT_TRUE(allocate_buffers());
    EXPECT_GT(locked_kilobytes_at(state().key), 0);
    EXPECT_GT(locked_kilobytes_at(&state().draws), 0);
    deallocate_buffers();
}

TEST(Md5, MatchesTheReferenceSuite) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, hex] : cases) {
        const Md5Digest d = md5(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
        char out[33];
        for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", d[i]);
        EXPECT_STREQ(out, hex) << text;
    }
}

TEST(Shuffle, UnshuffleUndoesItAndBothDrawTwoBytesPerSwap) {
    std::uint8_t key[64] = {7};
    for (std::uint32_t n : {0u, 1u, 2u, 3u, 200u, 399u, 400u}) {
        operation_initialization(key, 1, 0, 0);
        const Generators start = state().draws.where();
        std::vector<std::uint8_t> data(n);
        std::iota(data.begin(), data.end(), std::uint8_t(0));
        const auto original = data;
        shuffle_subblock(data.data(), n);

        // n - 1 pairs, B then A, whatever the data.
        Generators expected = start;
        for (std::uint32_t i = 1; i < n; ++i) {
            expected.B();
            expected.A();
        }
        EXPECT_EQ(state().draws.where().lcg_state, expected.lcg_state) << n;
        EXPECT_EQ(state().draws.where().pm_state, expected.pm_state) << n;
        EXPECT_EQ(state().draws.where().pm_position, expected.pm_position) << n;

        state().draws.reset(start);
        unshuffle_subblock(data.data(), n);
        EXPECT_EQ(data, original) << n;
        if (n >= 200) {
            state().draws.reset(start);
            shuffle_subblock(data.data(), n);
            EXPECT_NE(data, original) << "a shuffle of " << n << " bytes moved nothing";
        }
    }
}

TEST(KeySchedule, SubBlockLengthsStayWithinTheirRange) {
    std::uint8_t key[64] = {1, 2, 3};
    operation_initialization(key, 1, 0, 0);
    state().block_index = 0;
    block_key_setup();
    for (int k = 0; k < 200; ++k) {
        ASSERT_GE(state().subblock_length, 200u);
        ASSERT_LE(state().subblock_length, 400u);
        state().subblock_counter = k + 1;
        rekey_subblock();
    }
}

TEST(Md5, ManyAtOnceMatchOneAtATime) {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> area(1200);
    for (auto& byte : area) byte = std::uint8_t(rng());
    // Counts up to and beyond the side-by-side width; lengths across block and padding edges.
    for (int count : {1, 5, 8, 9}) {
        for (std::size_t base : {0u, 55u, 56u, 63u, 64u, 119u, 315u, 430u, 500u}) {
            std::vector<const std::uint8_t*> starts;
            std::vector<std::size_t> lengths;
            for (int k = 0; k < count; ++k) {
                starts.push_back(area.data() + k * 7);
                lengths.push_back(base + std::size_t(k * 13 % 50));
            }
            std::vector<Md5Digest> many(static_cast<std::size_t>(count));
            md5_many(starts.data(), lengths.data(), count, many.data());
            for (int k = 0; k < count; ++k)
                EXPECT_EQ(many[std::size_t(k)],
                          md5(starts[std::size_t(k)], lengths[std::size_t(k)]))
                    << count << " messages, length " << lengths[std::size_t(k)];
        }
    }
}
