// randomness.h - how random a byte string looks, on a scale from 0 to 1.
//
// The measure compares the Shannon entropy of the data with the entropy that truly random
// data of the same length would show, so short inputs are judged fairly too (a plug-in
// entropy of 100 samples can never reach 8 bits, whatever the source).
//
// Symbols: every byte is reduced to its top log2(bins) bits (symbol = byte >> (8 - log2 bins)),
// bins being a power of two from 2 to 256. 256 judges whole bytes; 64 ignores the low two bits.
//
// Two statistics over the n symbols:
//   order 1 - the single symbols: K = bins cells, m = n samples;
//   pairs   - the non-overlapping pairs (s0,s1), (s2,s3), ...: K = bins^2 cells, m = floor(n/2)
//             samples, the same pairs that the randomness plot draws.
// For each, r = H / E, where H is the plug-in entropy of the observed cell counts and E the
// expected plug-in entropy of m uniform random samples over K cells:
//   E = log2(m) - (K/m) * sum_{c>=2} Binomial(m, 1/K)(c) * c * log2(c).
// With fewer than 2 samples there is nothing to judge and r = 1. r is clamped to [0, 1].
//
//   measure = min(r_order1, r_pairs)
//
// Random data measures close to 1 at every length; text, whose bytes crowd into a few cells,
// measures far lower; constant data measures 0. Empty data or invalid bins give -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sealpost {

// Counts symbols chunk by chunk, so a file of any size is measured in bounded memory
// (at most 256 + 65536 counters).
class RandomnessCounter {
  public:
    // Check valid() before use: bins outside the allowed powers of two make it invalid.
    explicit RandomnessCounter(int bins);

    bool valid() const { return shift_ >= 0; }
    // Feeds the next bytes of the data; pairs may straddle two chunks.
    void add(const unsigned char* data, std::size_t length);
    // The measure of everything fed so far; -1 when nothing was fed or the counter is invalid.
    double measure() const;

  private:
    int bins_ = 0;
    int shift_ = -1;
    std::uint64_t symbols_ = 0;
    std::vector<std::uint64_t> single_;
    std::vector<std::uint64_t> pairs_;
    bool pending_ = false; // an odd symbol waits for its partner
    unsigned pendingSymbol_ = 0;
};

// The measure of one byte string (see above).
double RandomnessMeasure(const unsigned char* data, std::size_t length, int bins);

// The expected plug-in entropy, in bits, of m uniform samples over k cells (E above).
double ExpectedPluginEntropy(std::uint64_t m, std::uint64_t k);

} // namespace sealpost
