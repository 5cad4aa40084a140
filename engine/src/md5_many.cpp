// Several MD5 digests at once. Rekeying hashes five stretches of the same area at every
// sub-block boundary; on processors with AVX2 the five run side by side in one pass.
#include "md5.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TUMBLER_HAVE_AVX2_PATH 1
#endif

namespace tumbler {
namespace {

using md5_rounds::kShift;
using md5_rounds::kSine;

#ifdef TUMBLER_HAVE_AVX2_PATH

constexpr std::size_t kLaneBytes = 7 * 64; // messages up to 439 bytes

__attribute__((target("avx2"))) inline __m256i rotl(__m256i x, int c) {
    return _mm256_or_si256(_mm256_slli_epi32(x, c), _mm256_srli_epi32(x, 32 - c));
}

// Up to eight messages of at most kLaneBytes - 9 bytes each.
__attribute__((target("avx2"))) void
md5_lanes(const std::uint8_t* const* data, const std::size_t* lengths, int count, Md5Digest* out) {
    alignas(32) std::uint8_t padded[8][kLaneBytes];
    alignas(32) std::int32_t blocks[8] = {};
    int most = 0;
    for (int lane = 0; lane < count; ++lane) {
        const std::size_t length = lengths[lane];
        std::memcpy(padded[lane], data[lane], length);
        padded[lane][length] = 0x80;
        const std::size_t total = (length + 8) / 64 * 64 + 64;
        std::memset(padded[lane] + length + 1, 0, total - length - 1);
        const std::uint64_t bits = std::uint64_t(length) * 8;
        for (int i = 0; i < 8; ++i)
            padded[lane][total - 8 + std::size_t(i)] = std::uint8_t(bits >> (8 * i));
        blocks[lane] = std::int32_t(total / 64);
        if (blocks[lane] > most) most = blocks[lane];
    }
    // Word j of block k of lane l sits at 32-bit index l * kLaneBytes / 4 + k * 16 + j.
    const __m256i lane_base = _mm256_setr_epi32(
        0, 1 * kLaneBytes / 4, 2 * kLaneBytes / 4, 3 * kLaneBytes / 4, 4 * kLaneBytes / 4,
        5 * kLaneBytes / 4, 6 * kLaneBytes / 4, 7 * kLaneBytes / 4);
    const __m256i lane_blocks = _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks));
    const int* words = reinterpret_cast<const int*>(padded);

    __m256i a = _mm256_set1_epi32(0x67452301), b = _mm256_set1_epi32(int(0xefcdab89)),
            c = _mm256_set1_epi32(int(0x98badcfe)), d = _mm256_set1_epi32(0x10325476);
    const __m256i ones = _mm256_set1_epi32(-1);
    for (int k = 0; k < most; ++k) {
        // Lanes whose message has ended read nothing and keep their state.
        const __m256i live = _mm256_cmpgt_epi32(lane_blocks, _mm256_set1_epi32(k));
        __m256i m[16];
        for (int j = 0; j < 16; ++j)
            m[j] = _mm256_mask_i32gather_epi32(
                _mm256_setzero_si256(), words,
                _mm256_add_epi32(lane_base, _mm256_set1_epi32(k * 16 + j)), live, 4);
        __m256i aa = a, bb = b, cc = c, dd = d;
        for (int i = 0; i < 64; ++i) {
            __m256i f;
            int g;
            if (i < 16) {
                f = _mm256_xor_si256(dd, _mm256_and_si256(bb, _mm256_xor_si256(cc, dd)));
                g = i;
            } else if (i < 32) {
                f = _mm256_xor_si256(cc, _mm256_and_si256(dd, _mm256_xor_si256(bb, cc)));
                g = (5 * i + 1) & 15;
            } else if (i < 48) {
                f = _mm256_xor_si256(_mm256_xor_si256(bb, cc), dd);
                g = (3 * i + 5) & 15;
            } else {
                f = _mm256_xor_si256(cc, _mm256_or_si256(bb, _mm256_xor_si256(dd, ones)));
                g = (7 * i) & 15;
            }
            const __m256i sum = _mm256_add_epi32(
                _mm256_add_epi32(aa, f), _mm256_add_epi32(m[g], _mm256_set1_epi32(int(kSine[i]))));
            aa = dd;
            dd = cc;
            cc = bb;
            bb = _mm256_add_epi32(bb, rotl(sum, kShift[i]));
        }
        a = _mm256_blendv_epi8(a, _mm256_add_epi32(a, aa), live);
        b = _mm256_blendv_epi8(b, _mm256_add_epi32(b, bb), live);
        c = _mm256_blendv_epi8(c, _mm256_add_epi32(c, cc), live);
        d = _mm256_blendv_epi8(d, _mm256_add_epi32(d, dd), live);
    }
    alignas(32) std::uint32_t state[4][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(state[0]), a);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state[1]), b);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state[2]), c);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state[3]), d);
    for (int lane = 0; lane < count; ++lane)
        for (int w = 0; w < 4; ++w)
            for (int byte = 0; byte < 4; ++byte)
                out[lane][std::size_t(4 * w + byte)] = std::uint8_t(state[w][lane] >> (8 * byte));
}

bool have_avx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

#endif

} // namespace

void md5_many(const std::uint8_t* const* data, const std::size_t* lengths, int count,
              Md5Digest* out) {
#ifdef TUMBLER_HAVE_AVX2_PATH
    bool fits = count <= 8;
    for (int i = 0; i < count && fits; ++i) fits = lengths[i] + 9 <= kLaneBytes;
    if (fits && have_avx2()) {
        md5_lanes(data, lengths, count, out);
        return;
    }
#endif
    for (int i = 0; i < count; ++i) out[i] = md5(data[i], lengths[i]);
}

} // namespace tumbler
