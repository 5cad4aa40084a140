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

inline std::uint32_t mod_small(std::uint32_t a, std::uint32_t d) {
    const std::uint32_t low = kModMagic[d] * a;
    return std::uint32_t((std::uint64_t(low) * d) >> 32);
}

std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

namespace {

// One step of each generator. Schrage's r * 16807 - q * 2836 equals 16807 * s - q * (2^31 - 1)
// modulo 2^32, so the product and the quotient no longer wait for each other.
inline std::uint32_t lcg_step(std::uint32_t state) {
    return state * 5357777u + 9883902u;
}

inline std::uint32_t pm_step(std::uint32_t state) {
    const std::uint32_t q = state / 127773u;
    const std::uint32_t next = state * 16807u - q * 2147483647u;
    return next == 0 ? 2147483647u : next;
}

} // namespace

void draw_lcg_bytes(Generators& g, std::uint8_t* out, std::uint32_t count) {
    std::uint32_t i = 0;
    while (i < count && g.lcg_position != 4) out[i++] = g.A();
    std::uint32_t state = g.lcg_state;
    for (; i + 3 <= count; i += 3) {
        state = lcg_step(state);
        out[i] = std::uint8_t(state >> 8);
        out[i + 1] = std::uint8_t(state >> 16);
        out[i + 2] = std::uint8_t(state >> 24);
    }
    g.lcg_state = state;
    while (i < count) out[i++] = g.A();
}

void draw_pm_bytes(Generators& g, std::uint8_t* out, std::uint32_t count) {
    std::uint32_t i = 0;
    while (i < count && g.pm_position != 3) out[i++] = g.B();
    std::uint32_t state = g.pm_state;
    for (; i + 3 <= count; i += 3) {
        state = pm_step(state);
        out[i] = std::uint8_t(state);
        out[i + 1] = std::uint8_t(state >> 8);
        out[i + 2] = std::uint8_t(state >> 16);
    }
    g.pm_state = state;
    while (i < count) out[i++] = g.B();
}

void draw_both(Generators& g, std::uint8_t* a, std::uint8_t* b, std::uint32_t count) {
    std::uint32_t i = 0, j = 0;
    while (i < count && g.lcg_position != 4) a[i++] = g.A();
    while (j < count && g.pm_position != 3) b[j++] = g.B();
    // The two chains of state steps are independent: one loop lets them overlap.
    std::uint32_t lcg = g.lcg_state, pm = g.pm_state;
    for (; i + 3 <= count && j + 3 <= count; i += 3, j += 3) {
        lcg = lcg_step(lcg);
        pm = pm_step(pm);
        a[i] = std::uint8_t(lcg >> 8);
        a[i + 1] = std::uint8_t(lcg >> 16);
        a[i + 2] = std::uint8_t(lcg >> 24);
        b[j] = std::uint8_t(pm);
        b[j + 1] = std::uint8_t(pm >> 8);
        b[j + 2] = std::uint8_t(pm >> 16);
    }
    g.lcg_state = lcg;
    g.pm_state = pm;
    draw_lcg_bytes(g, a + i, count - i);
    draw_pm_bytes(g, b + j, count - j);
}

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
    Generators& g = s.gen;
    s.dummy = dummy;
    s.direction = direction;
    std::memcpy(s.key, key, sizeof s.key);

    const Md5Digest d = md5(s.key, sizeof s.key);
    std::memcpy(s.digest_pool, d.data(), d.size());
    const std::uint32_t w0 = load_le32(&d[0]), w1 = load_le32(&d[4]), w2 = load_le32(&d[8]),
                        w3 = load_le32(&d[12]);

    g.lcg_state = w0 + w2;
    g.lcg_position = 4;

    const std::uint32_t sum = w1 + w3;
    const std::uint32_t k0 = s.key[0], k1 = s.key[1], k2 = s.key[2];
    if (sum == 0)
        g.pm_state = k0 * k1 * k2;
    else if (sum > 2147483646u)
        g.pm_state = sum / ((k0 & 3) + 3);
    else
        g.pm_state = sum;
    g.pm_position = 3;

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
    Generators g = s.gen; // local copy: key writes cannot alias it
    const std::uint32_t block = std::uint32_t(s.block_index);
    s.subblock_length = g.B() % 201u + 200u;
    for (std::uint32_t i = 0; i < s.subblock_length; ++i) {
        const std::uint8_t t = std::uint8_t((block + 1) * (i + 1) + s.key[i % 64]);
        std::uint8_t u, v;
        if (g.B() & 1u) {
            u = std::uint8_t(g.B() + block);
            v = g.A();
        } else {
            u = std::uint8_t(g.A() + block);
            v = g.B();
        }
        s.subblock_key[i] = std::uint8_t(t ^ std::uint8_t(u * v));
    }
    s.gen = g;
}

void rekey_subblock() {
    EngineState& s = state();
    Generators g = s.gen; // local copy: key writes cannot alias it
    const std::uint32_t length = s.subblock_length;

    // Interleave the finished sub-block's plain bytes with its key, both offset by the counter.
    const std::uint8_t c = std::uint8_t(s.subblock_counter);
    const std::uint8_t cc = std::uint8_t(c * c);
    for (std::uint32_t i = 0; i < length; ++i) {
        s.interleave[2 * i] = std::uint8_t(s.previous[i] - c);
        s.interleave[2 * i + 1] = std::uint8_t(s.subblock_key[i] + cc);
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
    draw_lcg_bytes(g, picks, s.subblock_length);
    for (std::uint32_t i = 0; i < s.subblock_length; ++i)
        s.subblock_key[i] = s.digest_pool[picks[i] % 80u];
    s.gen = g;
}

void shuffle_subblock(std::uint8_t* data, std::uint32_t n) {
    if (n < 2) return;
    // Each swap takes a B (high byte) and an A (low byte).
    std::uint8_t high[kMaxSubBlock], low[kMaxSubBlock];
    draw_both(state().gen, low, high, n - 1);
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
    draw_both(s.gen, low, high, n - 1);
    // The same swap positions as the shuffle, applied in reverse order.
    for (std::uint32_t k = 0; k + 1 < n; ++k)
        s.permutation[k] = mod_small(std::uint32_t(high[k]) * 256u + low[k], n - k);
    for (std::uint32_t i = 1; i < n; ++i) std::swap(data[i], data[s.permutation[n - 1 - i]]);
}

} // namespace tumbler
