/*
 * Builds benchmark inputs that are identical on every run for a given size, since each generator
 * starts from a fixed seed: random_data draws bytes from a 64-bit Mersenne Twister, and text_data
 * strings together words picked by falling weight.
 */
#include "bench_data.h"

#include <iterator>
#include <random>

namespace bench {

std::vector<std::uint8_t> random_data(std::size_t size) {
    std::mt19937_64 rng(20261212);
    std::vector<std::uint8_t> data(size);
    // Each draw yields eight bytes, low byte first; for size 13 this loop fills bytes 0 to 7 and
    // stops, as 8 + 8 > 13.
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = rng();
        for (int b = 0; b < 8; ++b) data[i + std::size_t(b)] = std::uint8_t(word >> (8 * b));
    }
    // The rest take one draw per byte, keeping its low byte: for size 13, bytes 8 to 12 from five
    // draws; a size below 8 is filled wholly here, and size 0 leaves nothing.
    for (std::size_t i = size - size % 8; i < size; ++i) data[i] = std::uint8_t(rng());
    return data;
}

std::vector<std::uint8_t> text_data(std::size_t size) {
    static const char* const words[] = {
        "the ",      "of ",       "and ",    "to ",      "in ",         "a ",        "is ",
        "that ",     "for ",      "it ",     "as ",      "was ",        "with ",     "be ",
        "by ",       "on ",       "not ",    "he ",      "this ",       "are ",      "or ",
        "his ",      "from ",     "at ",     "which ",   "but ",        "have ",     "an ",
        "had ",      "they ",     "you ",    "were ",    "their ",      "one ",      "all ",
        "we ",       "can ",      "her ",    "has ",     "there ",      "been ",     "if ",
        "more ",     "when ",     "will ",   "would ",   "who ",        "so ",       "no ",
        "meeting ",  "report ",   "budget ", "Tuesday ", "contract ",   "attached ", "please ",
        "regards, ", "March ",    "2026 ",   "thanks. ", "questions? ", "Dear ",     "colleague, ",
        "shipment ", "invoice ",  "number ", "account ", "password ",   "office ",   "London ",
        "Berlin ",   "project\n", "draft.\n"};
    std::mt19937 rng(1212);
    // Zipf-like choice: common words far more often than rare ones.
    std::vector<double> weights;
    // Word i weighs 1/(i+1), so "the " comes twice as often as "of " and 73 times as often as the
    // last word.
    for (std::size_t i = 0; i < std::size(words); ++i) weights.push_back(1.0 / double(i + 1));
    std::discrete_distribution<std::size_t> word(weights.begin(), weights.end());
    std::vector<std::uint8_t> data;
    data.reserve(size);
    // The inner loop checks size too, so the final word may be cut short and data ends at exactly
    // size bytes.
    while (data.size() < size)
        for (const char* p = words[word(rng)]; *p && data.size() < size; ++p)
            data.push_back(std::uint8_t(*p));
    return data;
}

} // namespace bench
