// Generator bytes drawn in bulk are the bytes single draws give, from every phase of a
// state, for every 32-bit state the B generator can be handed (its wrap included), and
// they leave the generators where single draws leave them; the same holds for the streams
// the engine draws from, whether a second thread draws them ahead or not.
#include "draw_stream.h"
#include "draws.h"
#include "engine.h"
#include "engine_support.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace tumbler;

namespace {

void expect_same_draws(Generators start, std::uint32_t count) {
    Generators single = start, bulk = start;
    std::vector<std::uint8_t> a(count), b(count), bulk_a(count), bulk_b(count);
    for (std::uint32_t i = 0; i < count; ++i) a[i] = single.A();
    for (std::uint32_t i = 0; i < count; ++i) b[i] = single.B();
    draw_lcg_bytes(bulk, bulk_a.data(), count);
    draw_pm_bytes(bulk, bulk_b.data(), count);
    EXPECT_EQ(bulk_a, a);
    EXPECT_EQ(bulk_b, b);
    EXPECT_EQ(bulk.lcg_state, single.lcg_state);
    EXPECT_EQ(bulk.lcg_position, single.lcg_position);
    EXPECT_EQ(bulk.pm_state, single.pm_state);
    EXPECT_EQ(bulk.pm_position, single.pm_position);
}

void expect_same_state(const Generators& got, const Generators& expected) {
    EXPECT_EQ(got.lcg_state, expected.lcg_state);
    EXPECT_EQ(got.lcg_position, expected.lcg_position);
    EXPECT_EQ(got.pm_state, expected.pm_state);
    EXPECT_EQ(got.pm_position, expected.pm_position);
}

// Takes runs of both streams in the engine's ways (single draws and bulk takes of every
// size, across the ends of the runs drawn ahead) and checks them against single draws.
void expect_streams_match(Draws& draws, Generators& single, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> got(40000);
    for (int round = 0; round < 60; ++round) {
        const bool lcg = rng() % 3 != 0; // A is drawn more often than B, as in the cipher
        const std::uint32_t count = rng() % 4 == 0 ? 1 : rng() % (round % 7 == 0 ? 30000 : 700);
        if (count == 1)
            got[0] = lcg ? draws.A() : draws.B();
        else if (lcg)
            draws.take_a(got.data(), count);
        else
            draws.take_b(got.data(), count);
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(got[i], lcg ? single.A() : single.B()) << "round " << round << ", byte " << i;
        if (round % 10 == 0) expect_same_state(draws.where(), single);
    }
}
} // namespace

TEST(Draws, BulkDrawsMatchSingleDrawsFromEveryPhase) {
    for (int skip = 0; skip < 6; ++skip) {
        for (const std::uint32_t count : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 199u, 400u, 10232u}) {
            SCOPED_TRACE(std::to_string(skip) + " skipped, " + std::to_string(count) + " drawn");
            Generators g;
            g.lcg_state = 0x12345678u;
            g.pm_state = 987654321u;
            for (int i = 0; i < skip; ++i) g.A();
            for (int i = 0; i < (skip * 5) % 4; ++i) g.B();
            expect_same_draws(g, count);
        }
    }
}

TEST(Draws, BulkBStepMatchesOverStatesThatWrapAndArbitraryOnes) {
    // Zero, the modulus and its neighbours, multiples of the quotient where the remainder
    // vanishes, states whose Schrage intermediate goes negative and wraps, and the top.
    std::vector<std::uint32_t> states = {
        0u,          1u,          2u,           127772u,         127773u,
        127774u,     2147483646u, 2147483647u,  2147483648u,     4294967295u,
        4294967294u, 16807u,      127773u * 2u, 127773u * 16806u};
    std::mt19937 rng(5);
    for (int i = 0; i < 2000000; ++i) states.push_back(std::uint32_t(rng()));
    for (const std::uint32_t value : states) {
        Generators single, bulk;
        single.pm_state = bulk.pm_state = value;
        std::uint8_t expected[3], drawn[3];
        for (auto& byte : expected) byte = single.B();
        draw_pm_bytes(bulk, drawn, 3);
        ASSERT_EQ(bulk.pm_state, single.pm_state) << "from state " << value;
        ASSERT_TRUE(std::equal(drawn, drawn + 3, expected)) << "from state " << value;
    }
}

TEST(Draws, StreamsHandOutSingleDrawsAndKnowWhereTheyStandWithAndWithoutDrawingAhead) {
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "drawn ahead" : "drawn in place");
        DrawAhead::set_enabled(ahead);
        Generators single;
        single.lcg_state = 0x12345678u;
        single.pm_state = 987654321u;
        single.A(); // mid-state in both generators
        single.B();
        single.B();
        Draws draws;
        draws.reset(single);
        expect_streams_match(draws, single, 1);
        {
            const DrawAhead drawing(draws);
            expect_streams_match(draws, single, 2);
        }
        // Back on the calling thread, from exactly where the streams stood.
        expect_same_state(draws.where(), single);
        expect_streams_match(draws, single, 3);
        {
            // Started and stopped with nothing drawn: the state does not move.
            const DrawAhead idle(draws);
        }
        expect_same_state(draws.where(), single);
    }
    DrawAhead::set_enabled(true);
}

// A file operation draws through a second thread where there is one: the files, and the
// state a second operation goes on from, are those of drawing in place.
TEST(Draws, FilesAndTheStateLeftAreTheSameWithAndWithoutDrawingAhead) {
    using namespace support;
    TempDir dir;
    Bytes plain = text_bytes(150000, 4);
    const Bytes noise = random_bytes(150000, 5);
    plain.insert(plain.end(), noise.begin(), noise.end());
    write_file(dir.path("plain"), plain);
    const Key key = make_key(9);
    Bytes cipher[2], back[2];
    Generators left[2];
    for (const bool ahead : {false, true}) {
        DrawAhead::set_enabled(ahead);
        ASSERT_TRUE(tumbler::allocate_buffers());
        tumbler::operation_initialization(key.data(), 1, 0, 0);
        ASSERT_EQ(tumbler::encrypt_file(dir.path("plain").c_str(), dir.path("cipher").c_str()), 0);
        left[ahead] = state().draws.where();
        tumbler::operation_initialization(key.data(), 0, 0, 0);
        ASSERT_EQ(tumbler::decrypt_file(dir.path("cipher").c_str(), dir.path("back").c_str()), 0);
        tumbler::deallocate_buffers();
        cipher[ahead] = read_file(dir.path("cipher"));
        back[ahead] = read_file(dir.path("back"));
    }
    DrawAhead::set_enabled(true);
    EXPECT_TRUE(cipher[0] == cipher[1]);
    EXPECT_TRUE(back[1] == plain);
    expect_same_state(left[1], left[0]);
}

TEST(Draws, BStepMatchesSchragesFormOnEveryState) {
    std::uint64_t mismatches = 0, first = 0;
    for (std::uint64_t value = 0; value <= 0xFFFFFFFFu; ++value) {
        const auto state = std::uint32_t(value);
        std::uint32_t expected = state % 127773u * 16807u - state / 127773u * 2836u;
        if (expected == 0) expected = 2147483647u;
        if (pm_next_state(state) != expected && mismatches++ == 0) first = value;
    }
    EXPECT_EQ(mismatches, 0u) << "first at state " << first;
}

TEST(Draws, MaskSignsMatchTheRemainderByThreeForEveryByteAndLength) {
    std::vector<std::uint8_t> signs(300), amounts(300);
    for (std::size_t i = 0; i < signs.size(); ++i) {
        signs[i] = std::uint8_t(i);
        amounts[i] = std::uint8_t(i * 7 + 1);
    }
    for (std::uint32_t n : {0u, 1u, 15u, 16u, 17u, 31u, 256u, 300u}) {
        for (const bool flip_divisible : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (flip_divisible ? " flip divisible" : " flip others"));
            std::vector<std::uint8_t> out(n);
            signed_amounts(out.data(), signs.data(), amounts.data(), n, flip_divisible);
            for (std::uint32_t i = 0; i < n; ++i) {
                const bool negate = (signs[i] % 3 == 0) == flip_divisible;
                ASSERT_EQ(out[i], negate ? std::uint8_t(256 - amounts[i]) : amounts[i]) << i;
            }
        }
    }
}
