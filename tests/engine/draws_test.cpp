// Generator bytes drawn in bulk are the bytes single draws give, from every phase of a
// state, for every 32-bit state the B generator can be handed (its wrap included), and
// they leave the generators where single draws leave them.
#include "draws.h"
#include "engine.h"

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

    Generators both = start;
    std::vector<std::uint8_t> both_a(count), both_b(count);
    draw_both(both, both_a.data(), both_b.data(), count);
    EXPECT_EQ(both_a, a);
    EXPECT_EQ(both_b, b);
    EXPECT_EQ(both.lcg_state, single.lcg_state);
    EXPECT_EQ(both.lcg_position, single.lcg_position);
    EXPECT_EQ(both.pm_state, single.pm_state);
    EXPECT_EQ(both.pm_position, single.pm_position);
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
        Generators single, bulk, both;
        single.pm_state = bulk.pm_state = both.pm_state = value;
        std::uint8_t expected[3], drawn[3], drawn_both[3], ignored[3];
        for (auto& byte : expected) byte = single.B();
        draw_pm_bytes(bulk, drawn, 3);
        draw_both(both, ignored, drawn_both, 3);
        ASSERT_EQ(bulk.pm_state, single.pm_state) << "from state " << value;
        ASSERT_EQ(both.pm_state, single.pm_state) << "from state " << value;
        ASSERT_TRUE(std::equal(drawn, drawn + 3, expected)) << "from state " << value;
        ASSERT_TRUE(std::equal(drawn_both, drawn_both + 3, expected)) << "from state " << value;
    }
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
