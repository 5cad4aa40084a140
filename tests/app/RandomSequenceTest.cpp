// The random sequence: reference values, determinism, bounds and the message seed.
#include "message/RandomSequence.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// genrand_res53 over MT19937 as in the reference implementation (mt19937ar.c); for seed 5489
// the first two words are 3499211612 and 581869302.
TEST(RandomSequenceTest, MatchesTheReferenceFractionsForKnownSeeds) {
    // Each seed with the first three fractions next() must return for it, in order.
    struct Case {
        std::uint32_t seed;
        double first[3];
    };
    const Case cases[] = {
        {5489, {0.8147236863931789, 0.9057919370756192, 0.12698681629350606}},
        {12345, {0.9296160928171479, 0.3163755545817859, 0.18391881167709445}},
    };
    for (const Case& c : cases) {
        RandomSequence random(c.seed);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, and the seed is streamed so that
        // a failure names its case.
        for (double expected : c.first) EXPECT_DOUBLE_EQ(random.next(), expected) << c.seed;
    }
}

TEST(RandomSequenceTest, IntegersFollowTheFractions) {
    RandomSequence random(5489);
    const int expected[] = {9, 10, 2, 10, 7, 1, 3, 6, 10, 10};
    // RandomInteger draws from the same stream as next(): the first three values match 1 +
    // floor(10 × fraction) over the seed-5489 fractions above, 0.8147… giving 9, 0.9058… giving 10
    // and 0.1270… giving 2.
    for (int value : expected) EXPECT_EQ(random.RandomInteger(1, 10), value);
}

TEST(RandomSequenceTest, ReseedingRestartsTheSequence) {
    RandomSequence random(77);
    const QByteArray first = random.RandomString(20, 40, 1, 254);
    // This extra draw moves the generator past where first ended, so an equal string below shows
    // that seed() restarts the sequence rather than continuing it.
    random.next();
    random.seed(77);
    EXPECT_EQ(random.RandomString(20, 40, 1, 254), first);
    RandomSequence other(78);
    // A neighbouring seed must not give the same string.
    EXPECT_NE(other.RandomString(20, 40, 1, 254), first);
}

TEST(RandomSequenceTest, IntegersAndStringsStayWithinTheirBoundsAndReachThem) {
    RandomSequence random(2024);
    std::set<int> seen;
    // With 5000 draws over six values, missing one is vanishingly unlikely, so the set must hold
    // both ends, 3 and 8.
    for (int i = 0; i < 5000; ++i) {
        const int value = random.RandomInteger(3, 8);
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 8);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u);
    // Equal bounds leave a single value.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(random.RandomInteger(-5, -5), -5);
    for (int i = 0; i < 100; ++i) {
        // Bounds given in reverse order are accepted, and the value still lies between them.
        const int swapped = random.RandomInteger(9, 7);
        ASSERT_GE(swapped, 7);
        ASSERT_LE(swapped, 9);
    }

    std::set<unsigned char> bytes;
    for (int i = 0; i < 20; ++i) {
        const QByteArray text = random.RandomString(100, 200, 1, 254);
        ASSERT_GE(text.size(), 100);
        ASSERT_LE(text.size(), 200);
        for (char c : text) bytes.insert(static_cast<unsigned char>(c));
    }
    // std::set is ordered, so its first and last elements are the smallest and largest bytes seen:
    // both bounds are reached, and nothing lies outside them.
    EXPECT_EQ(*bytes.begin(), 1);
    EXPECT_EQ(*bytes.rbegin(), 254);
}

TEST(RandomSequenceTest, SystemSeedsGiveSequencesThatDoNotRepeat) {
    // Both start from the same fixed seed, so differing strings show that seedFromSystem replaced
    // it.
    RandomSequence first(1u);
    RandomSequence second(1u);
    ASSERT_TRUE(first.seedFromSystem());
    ASSERT_TRUE(second.seedFromSystem());
    EXPECT_NE(first.RandomString(64, 64, 0, 255), second.RandomString(64, 64, 0, 255));
}

} // namespace
