// Several MD5 digests at once. Rekeying hashes five stretches of the same area at every
// sub-block boundary; on processors with AVX2 the five run side by side in one pass.
#include "md5.h"
#include "md5_paths.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set on every x86 build. Whether the processor can actually run these paths is checked at run
// time in md5_path_available.
#define TUMBLER_HAVE_AVX2_PATH 1
#endif

namespace tumbler {
namespace {

using md5_rounds::kShift;
using md5_rounds::kSine;

#ifdef TUMBLER_HAVE_AVX2_PATH

// Each lane holds seven blocks. A 439-byte message plus its 0x80 byte and 8 length bytes fills 448
// exactly, while 440 bytes would need an eighth block.
constexpr std::size_t kLaneBytes = 7 * 64; // messages up to 439 bytes

// Shifts every 32-bit lane both ways by the same count, which must lie between 1 and 31, as in the
// scalar rotl.
__attribute__((target("avx2"))) inline __m256i rotl(__m256i x, int c) {
    return _mm256_or_si256(_mm256_slli_epi32(x, c), _mm256_srli_epi32(x, 32 - c));
}

// Pads each message as MD5 does into its lane; returns the most blocks of any lane.
int pad_lanes(const std::uint8_t* const* data, const std::size_t* lengths, int count,
              std::uint8_t (*padded)[kLaneBytes], std::int32_t* blocks) {
    int most = 0;
    for (int lane = 0; lane < count; ++lane) {
        const std::size_t length = lengths[lane];
        std::memcpy(padded[lane], data[lane], length);
        padded[lane][length] = 0x80;
        // The whole blocks needed for the message, the 0x80 byte and the 8 length bytes: 55 bytes
        // gives 63 / 64 * 64 + 64 = 64, one block, and 56 bytes gives 128, two blocks.
        const std::size_t total = (length + 8) / 64 * 64 + 64;
        // Zeroes only up to this lane's total, so bytes past it in the lane stay unwritten and are
        // never gathered.
        std::memset(padded[lane] + length + 1, 0, total - length - 1);
        const std::uint64_t bits = std::uint64_t(length) * 8;
        for (int i = 0; i < 8; ++i)
            padded[lane][total - 8 + std::size_t(i)] = std::uint8_t(bits >> (8 * i));
        blocks[lane] = std::int32_t(total / 64);
        if (blocks[lane] > most) most = blocks[lane];
    }
    return most;
}

// state[w][lane] is word w of one lane. Bytes come out lowest first, as in Md5::finish, and only
// the first count lanes are written.
void store_digests(const std::uint32_t (*state)[8], int count, Md5Digest* out) {
    for (int lane = 0; lane < count; ++lane)
        for (int w = 0; w < 4; ++w)
            for (int byte = 0; byte < 4; ++byte)
                out[lane][std::size_t(4 * w + byte)] = std::uint8_t(state[w][lane] >> (8 * byte));
}

// Up to eight messages of at most kLaneBytes - 9 bytes each.
__attribute__((target("avx2"))) void
md5_lanes(const std::uint8_t* const* data, const std::size_t* lengths, int count, Md5Digest* out) {
    // Lanes at or past count stay unfilled. Their block count stays zero, so they are never live
    // and never read.
    alignas(32) std::uint8_t padded[8][kLaneBytes];
    alignas(32) std::int32_t blocks[8] = {};
    const int most = pad_lanes(data, lengths, count, padded, blocks);
    // Word j of block k of lane l sits at 32-bit index l * kLaneBytes / 4 + k * 16 + j.
    const __m256i lane_base = _mm256_setr_epi32(
        0, 1 * kLaneBytes / 4, 2 * kLaneBytes / 4, 3 * kLaneBytes / 4, 4 * kLaneBytes / 4,
        5 * kLaneBytes / 4, 6 * kLaneBytes / 4, 7 * kLaneBytes / 4);
    const __m256i lane_blocks = _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks));
    // The gather indexes 32-bit words from the start of padded, so the whole 8 by 448 byte area is
    // one array of 896 words.
    const int* words = reinterpret_cast<const int*>(padded);

    __m256i a = _mm256_set1_epi32(0x67452301), b = _mm256_set1_epi32(int(0xefcdab89)),
            c = _mm256_set1_epi32(int(0x98badcfe)), d = _mm256_set1_epi32(0x10325476);
    const __m256i ones = _mm256_set1_epi32(-1);
    // Runs as many blocks as the longest message. Shorter lanes drop out through the live mask.
    for (int k = 0; k < most; ++k) {
        // Lanes whose message has ended read nothing and keep their state.
        const __m256i live = _mm256_cmpgt_epi32(lane_blocks, _mm256_set1_epi32(k));
        __m256i m[16];
        // Dead lanes get zero instead of a memory read, so no lane is read past its last block.
        for (int j = 0; j < 16; ++j)
            m[j] = _mm256_mask_i32gather_epi32(
                _mm256_setzero_si256(), words,
                _mm256_add_epi32(lane_base, _mm256_set1_epi32(k * 16 + j)), live, 4);
        __m256i aa = a, bb = b, cc = c, dd = d;
        // One loop body serves all 64 steps. i picks the round function and the message word in
        // the same order as the scalar transform.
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
                // ~d is formed by xor with all ones, as AVX2 has no lane-wise not.
                f = _mm256_xor_si256(cc, _mm256_or_si256(bb, _mm256_xor_si256(dd, ones)));
                g = (7 * i) & 15;
            }
            const __m256i sum = _mm256_add_epi32(
                _mm256_add_epi32(aa, f), _mm256_add_epi32(m[g], _mm256_set1_epi32(int(kSine[i]))));
            // Moves the values down one place instead of renaming them: the old d becomes a, and
            // the new b is b plus the rotated sum.
            aa = dd;
            dd = cc;
            cc = bb;
            bb = _mm256_add_epi32(bb, rotl(sum, kShift[i]));
        }
        // live is all ones or all zeros in each 32-bit lane, so the byte-wise blend takes whole
        // words: finished lanes keep their state unchanged.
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
    store_digests(state, count, out);
}

// The same with AVX-512's instructions on the same eight lanes: each round function is one
// three-input logic instruction and each rotation one instruction, which shortens the chain
// every step waits on.
__attribute__((target("avx2,avx512f,avx512vl"))) void
md5_lanes_avx512(const std::uint8_t* const* data, const std::size_t* lengths, int count,
                 Md5Digest* out) {
    alignas(32) std::uint8_t padded[8][kLaneBytes];
    alignas(32) std::int32_t blocks[8] = {};
    const int most = pad_lanes(data, lengths, count, padded, blocks);
    const __m256i lane_base = _mm256_setr_epi32(
        0, 1 * kLaneBytes / 4, 2 * kLaneBytes / 4, 3 * kLaneBytes / 4, 4 * kLaneBytes / 4,
        5 * kLaneBytes / 4, 6 * kLaneBytes / 4, 7 * kLaneBytes / 4);
    const __m256i lane_blocks = _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks));
    const int* words = reinterpret_cast<const int*>(padded);

    __m256i a = _mm256_set1_epi32(0x67452301), b = _mm256_set1_epi32(int(0xefcdab89)),
            c = _mm256_set1_epi32(int(0x98badcfe)), d = _mm256_set1_epi32(0x10325476);
    for (int k = 0; k < most; ++k) {
        // A bit mask here, one bit per lane, where the AVX2 path uses a vector of all-ones words.
        const __mmask8 live = _mm256_cmpgt_epi32_mask(lane_blocks, _mm256_set1_epi32(k));
        __m256i m[16];
        for (int j = 0; j < 16; ++j)
            m[j] = _mm256_mmask_i32gather_epi32(
                _mm256_setzero_si256(), live,
                _mm256_add_epi32(lane_base, _mm256_set1_epi32(k * 16 + j)), words, 4);
        __m256i aa = a, bb = b, cc = c, dd = d;
        for (int i = 0; i < 64; ++i) {
            __m256i f;
            int g;
            if (i < 16) {
                f = _mm256_ternarylogic_epi32(bb, cc, dd, 0xCA); // b ? c : d
                g = i;
            } else if (i < 32) {
                f = _mm256_ternarylogic_epi32(bb, cc, dd, 0xE4); // d ? b : c
                g = (5 * i + 1) & 15;
            } else if (i < 48) {
                f = _mm256_ternarylogic_epi32(bb, cc, dd, 0x96); // b ^ c ^ d
                g = (3 * i + 5) & 15;
            } else {
                f = _mm256_ternarylogic_epi32(bb, cc, dd, 0x39); // c ^ (b | ~d)
                g = (7 * i) & 15;
            }
            const __m256i sum = _mm256_add_epi32(
                _mm256_add_epi32(aa, f), _mm256_add_epi32(m[g], _mm256_set1_epi32(int(kSine[i]))));
            aa = dd;
            dd = cc;
            cc = bb;
            // Rotates each lane by the count held in that lane. All counts are the same here.
            bb = _mm256_add_epi32(bb, _mm256_rolv_epi32(sum, _mm256_set1_epi32(kShift[i])));
        }
        // Only live lanes take the sum; the others keep a unchanged, as the blend does in
        // md5_lanes.
        a = _mm256_mask_add_epi32(a, live, a, aa);
        b = _mm256_mask_add_epi32(b, live, b, bb);
        c = _mm256_mask_add_epi32(c, live, c, cc);
        d = _mm256_mask_add_epi32(d, live, d, dd);
    }
    alignas(32) std::uint32_t state[4][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(state[0]), a);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state[1]), b);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state[2]), c);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state[3]), d);
    store_digests(state, count, out);
}

#endif

} // namespace

bool md5_path_available(Md5Path path) {
#ifdef TUMBLER_HAVE_AVX2_PATH
    // Each check runs once per process. AVX-512 counts only with AVX2 as well, since
    // md5_lanes_avx512 is also compiled for AVX2.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 =
        avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    if (path == Md5Path::Avx2) return avx2;
    if (path == Md5Path::Avx512) return avx512;
#endif
    // Portable is always available, and on a build without the x86 paths nothing else is.
    return path == Md5Path::Portable;
}

void md5_many_on(Md5Path path, const std::uint8_t* const* data, const std::size_t* lengths,
                 int count, Md5Digest* out) {
#ifdef TUMBLER_HAVE_AVX2_PATH
    // The lane paths take at most eight messages, each small enough to fit a lane with its 9 bytes
    // of padding. Any other batch goes whole to the loop below.
    bool fits = count <= 8;
    for (int i = 0; i < count && fits; ++i) fits = lengths[i] + 9 <= kLaneBytes;
    // An Avx512 request the processor cannot meet falls through to the AVX2 check, which turns
    // away only Portable.
    if (fits && path == Md5Path::Avx512 && md5_path_available(Md5Path::Avx512)) {
        md5_lanes_avx512(data, lengths, count, out);
        return;
    }
    if (fits && path != Md5Path::Portable && md5_path_available(Md5Path::Avx2)) {
        md5_lanes(data, lengths, count, out);
        return;
    }
#endif
    (void)path;
    // Each message goes through the incremental Md5. With count zero, no path writes to out.
    for (int i = 0; i < count; ++i) out[i] = md5(data[i], lengths[i]);
}

void md5_many(const std::uint8_t* const* data, const std::size_t* lengths, int count,
              Md5Digest* out) {
    // Chosen on the first call and kept for the rest of the process.
    static const Md5Path best = md5_path_available(Md5Path::Avx512) ? Md5Path::Avx512
                                : md5_path_available(Md5Path::Avx2) ? Md5Path::Avx2
                                                                    : Md5Path::Portable;
    md5_many_on(best, data, lengths, count, out);
}

} // namespace tumbler
