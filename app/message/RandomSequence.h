// The program's random sequence: uniform fractions in [0, 1) and what is drawn from
// them.
#pragma once

#include <QByteArray>
#include <QChar>
#include <cstdint>
#include <random>

// Fractions come from the 32-bit Mersenne Twister MT19937 (std::mt19937, whose output the
// C++ standard fixes exactly) as 53-bit fractions of two outputs a, b:
//     r = ((a >> 5) * 2^26 + (b >> 6)) / 2^53
// the widely used genrand_res53. The sequence for a seed is therefore the same with every
// compiler and library; std::uniform_real_distribution and std::generate_canonical are not
// used because their results are not fixed across libraries.
class RandomSequence {
  public:
    // Seeded from the clock, for the program's start-up.
    RandomSequence();
    explicit RandomSequence(std::uint32_t seed);

    // Restarts the sequence for seed.
    void seed(std::uint32_t value);
    // Restarts the sequence from the current time.
    void seedFromClock();

    // The next fraction in [0, 1).
    double next();
    // An integer from a to b (either order): a + floor(r * (b - a + 1)).
    int RandomInteger(int a, int b);
    // Draws the length (shortest..longest) first, then each byte (lowestCode..highestCode).
    QByteArray RandomString(int shortest, int longest, int lowestCode, int highestCode);

    // Restarts the sequence from the system's cryptographic random source, so that nothing of
    // what it gives (a message's filler and disguise prefix) can be guessed or tells anything
    // of the message. False, with the sequence unchanged, when the source fails.
    bool seedFromSystem();

  private:
    std::mt19937 engine_;
};
