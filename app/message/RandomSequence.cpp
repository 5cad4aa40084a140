/*
 * Implements the MT19937 sequence: it is seeded from the clock, from a given value or from the
 * system's random source, and every draw (fraction, integer, byte string) is built on next(), so a
 * seed fixes all later draws.
 */
#include "message/RandomSequence.h"

#include "PosixIo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

RandomSequence::RandomSequence() {
    seedFromClock();
}

RandomSequence::RandomSequence(std::uint32_t seed) : engine_(seed) {}

void RandomSequence::seed(std::uint32_t value) {
    engine_.seed(value);
}

void RandomSequence::seedFromClock() {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // Fold the 64-bit tick count so that both the seconds and the fine ticks matter.
    const auto folded = static_cast<std::uint64_t>(ticks);
    engine_.seed(static_cast<std::uint32_t>(folded ^ (folded >> 32)));
}

double RandomSequence::next() {
    const std::uint32_t a = engine_() >> 5;
    const std::uint32_t b = engine_() >> 6;
    // a keeps 27 bits and b 26, so the sum is below 2^53 and exact in a double; the largest sum
    // gives a value just under 1.
    return (a * 67108864.0 + b) / 9007199254740992.0;
}

int RandomSequence::RandomInteger(int a, int b) {
    if (b < a) std::swap(a, b);
    // The span is computed in double so that a range as wide as all ints cannot overflow. Example:
    // (3, 1) is swapped to 1..3, span 3, and r = 0.5 gives 1 + floor(1.5) = 2.
    const double span = static_cast<double>(b) - static_cast<double>(a) + 1.0;
    return static_cast<int>(a + static_cast<long long>(std::floor(next() * span)));
}

QByteArray RandomSequence::RandomString(int shortest, int longest, int lowestCode,
                                        int highestCode) {
    const int length = RandomInteger(shortest, longest);
    // A negative drawn length, possible only when shortest is negative, gives an empty array.
    QByteArray text(std::max(length, 0), Qt::Uninitialized);
    for (char& byte : text) byte = static_cast<char>(RandomInteger(lowestCode, highestCode));
    return text;
}

bool RandomSequence::seedFromSystem() {
    std::uint32_t value = 0;
    if (outside::FillRandom(&value, sizeof value) != 0) return false;
    seed(value);
    return true;
}
