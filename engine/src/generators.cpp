// Key set-up, the three generators and the keyed routines that both directions share.
#include "draws.h"
#include "engine.h"
#include "md5.h"

#include <array>
#include <cstring>
#include <utility>

namespace tumbler {
namespace {

thread_local std::uint32_t filler_state = 1;

// Remainders by the small divisors of the shuffles without a division instruction: for a
// dividend below 2^16 and a divisor below 2^16, ((M * a) mod 2^32 * d) >> 32 with
// M = floor((2^32 - 1) / d) + 1 is exactly a mod d (Lemire, Kaser and Kurz, 2019).
constexpr std::uint32_t kMaxDivisor = kMaxSubBlock + 1;
constexpr auto kModMagic = [] {
    std::array<std::uint32_t, kMaxDivisor + 1> magic{};
    for (std::uint32_t d = 1; d <= kMaxDivisor; ++d) magic[d] = 0xFFFFFFFFu / d + 1;
    return magic;
}();

// A byte's place in the 80-byte digest pool, by table rather than by division.
constexpr auto kPoolIndex = [] {
    std::array<std::uint8_t, 256> index{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) index[byte] = std::uint8_t(byte % 80);
    return index;
}();

inline std::uint32_t mod_small(std::uint32_t a, std::uint32_t d) {
    const std::uint32_t low = kModMagic[d] * a;
    return std::uint32_t((std::uint64_t(low) * d) >> 32);
}

std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

EngineState& state() {
    static EngineState engine;
    return engine;
}

void filler_seed(std::uint32_t value) {
    filler_state = value;
}

// Written here rather than taken from the C library: rand() differs between libraries.
std::uint32_t filler_rand() {
    filler_state = filler_state * 214013u + 2531011u;
    return (filler_state >> 16) & 0x7FFFu;
}

std::int32_t operation_initialization(const void* key, std::int32_t direction,
                                      std::int32_t seed_value, std::int32_t dummy) {
    EngineState& s = state();
    s.dummy = dummy;
    s.direction = direction;
    std::memcpy(s.key, key, sizeof s.key);

    const Md5Digest d = md5(s.key, sizeof s.key);
    std::memcpy(s.digest_pool, d.data(), d.size());
    const std::uint32_t w0 = load_le32(&d[0]), w1 = load_le32(&d[4]), w2 = load_le32(&d[8]),
                        w3 = load_le32(&d[12]);

    Generators start;
    start.lcg_state = w0 + w2;
    const std::uint32_t sum = w1 + w3;
    const std::uint32_t k0 = s.key[0], k1 = s.key[1], k2 = s.key[2];
    if (sum == 0)
        start.pm_state = k0 * k1 * k2;
    else if (sum > 2147483646u)
        start.pm_state = sum / ((k0 & 3) + 3);
    else
        start.pm_state = sum;
    s.draws.reset(start);
    Draws& g = s.draws;

    // Discard a key-dependent number of draws.
    const std::uint32_t b = g.B();
    const std::uint32_t a = g.A();
    const std::uint32_t skip = b % 32 + a % 32 + 16;
    for (std::uint32_t i = 0; i < skip; ++i) {
        g.A();
        g.B();
    }

    const std::uint32_t bs = g.B() | 1u;
    const std::uint32_t as = g.A() | 1u;
    filler_seed(bs * as + 3u * std::uint32_t(seed_value) + 12420u);

    const std::uint32_t bm = g.B() & 63u;
    const std::uint32_t am = g.A() & 63u;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < bm + am; ++i) last = filler_rand();
    return std::int32_t(last);
}

void block_key_setup() {
    EngineState& s = state();
    const std::uint32_t block = std::uint32_t(s.block_index);
    const std::uint32_t length = s.draws.B() % 201u + 200u;
    s.subblock_length = length;
    // Each key byte takes two B (the first chooses which generator gives the factor that the
    // block index offsets) and one A; A and B are separate streams, so both runs are known.
    std::uint8_t b[2 * kMaxSubBlock], a[kMaxSubBlock];
    s.draws.take_b(b, 2 * length);
    s.draws.take_a(a, length);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint8_t t = std::uint8_t((block + 1) * (i + 1) + s.key[i % 64]);
        const bool b_first = b[2 * i] & 1u;
        const std::uint8_t u = std::uint8_t((b_first ? b[2 * i + 1] : a[i]) + block);
        const std::uint8_t v = b_first ? a[i] : b[2 * i + 1];
        s.subblock_key[i] = std::uint8_t(t ^ std::uint8_t(u * v));
    }
}

void rekey_subblock() {
    EngineState& s = state();
    Draws& g = s.draws;
    const std::uint32_t length = s.subblock_length;

    // Interleave the finished sub-block's plain bytes with its key, both offset by the counter.
    // Sixteen at a time: both fields hold 400 bytes and the area 800, so the last round may
    // run past the length into bytes that no digest reads.
    const std::uint8_t c = std::uint8_t(s.subblock_counter);
    const std::uint8_t cc = std::uint8_t(c * c);
    for (std::uint32_t i = 0; i < length; i += 16) {
        ByteLanes plain, key;
        std::memcpy(&plain, s.previous + i, 16);
        std::memcpy(&key, s.subblock_key + i, 16);
        plain -= c;
        key += cc;
        const ByteLanes low = __builtin_shufflevector(plain, key, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20,
                                                      5, 21, 6, 22, 7, 23);
        const ByteLanes high = __builtin_shufflevector(plain, key, 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                       28, 13, 29, 14, 30, 15, 31);
        std::memcpy(s.interleave + 2 * i, &low, 16);
        std::memcpy(s.interleave + 2 * i + 16, &high, 16);
    }

    // Five distinct positions; every rejected draw still consumes a B.
    std::uint32_t p[5];
    for (int k = 0; k < 5; ++k) {
        bool taken;
        do {
            p[k] = g.B() & 63u;
            taken = false;
            for (int j = 0; j < k; ++j) taken = taken || p[j] == p[k];
        } while (taken);
    }
    const std::uint32_t total = p[0] + p[1] + p[2] + p[3] + p[4];
    const std::uint8_t* starts[5];
    std::size_t stretches[5];
    for (int k = 0; k < 5; ++k) {
        starts[k] = s.interleave + p[k];
        stretches[k] = total - p[(k + 1) % 5];
    }
    Md5Digest digests[5];
    md5_many(starts, stretches, 5, digests);
    for (int k = 0; k < 5; ++k) std::memcpy(s.digest_pool + 16 * k, digests[k].data(), 16);

    s.subblock_length = g.B() % 201u + 200u;
    std::uint8_t picks[kMaxSubBlock];
    g.take_a(picks, s.subblock_length);
    for (std::uint32_t i = 0; i < s.subblock_length; ++i)
        s.subblock_key[i] = s.digest_pool[kPoolIndex[picks[i]]];
}

void shuffle_subblock(std::uint8_t* data, std::uint32_t n) {
    if (n < 2) return;
    // Each swap takes a B (high byte) and an A (low byte).
    std::uint8_t high[kMaxSubBlock], low[kMaxSubBlock];
    Draws& g = state().draws;
    g.take_b(high, n - 1);
    g.take_a(low, n - 1);
    for (std::uint32_t k = 0; k + 1 < n; ++k) {
        const std::uint32_t i = n - 1 - k;
        const std::uint32_t r = std::uint32_t(high[k]) * 256u + low[k];
        std::swap(data[i], data[mod_small(r, i + 1)]);
    }
}

void unshuffle_subblock(std::uint8_t* data, std::uint32_t n) {
    if (n < 2) return;
    EngineState& s = state();
    std::uint8_t high[kMaxSubBlock], low[kMaxSubBlock];
    s.draws.take_b(high, n - 1);
    s.draws.take_a(low, n - 1);
    // The same swap positions as the shuffle, applied in reverse order.
    for (std::uint32_t k = 0; k + 1 < n; ++k)
        s.permutation[k] = mod_small(std::uint32_t(high[k]) * 256u + low[k], n - k);
    for (std::uint32_t i = 1; i < n; ++i) std::swap(data[i], data[s.permutation[n - 1 - i]]);
}

} // namespace tumbler
