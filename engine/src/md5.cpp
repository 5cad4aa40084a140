/*
 * Computes MD5 digests incrementally. update gathers input into 64-byte blocks and runs transform
 * on each full one. finish feeds the padding and the bit length through update itself, then reads
 * the four state words out lowest byte first. Once finish has run, the padding is part of the
 * state, so further calls do not continue the same message. md5() runs the three steps for a
 * single buffer.
 */
#include "md5.h"

#include <algorithm>
#include <cstring>

namespace tumbler {
namespace {

using md5_rounds::kShift;
using md5_rounds::kSine;

// Defined only for c from 1 to 31, since a count of 0 would shift right by 32.
inline std::uint32_t rotl(std::uint32_t x, int c) {
    return (x << c) | (x >> (32 - c));
}

// Builds each word lowest byte first, whatever the host's byte order, which is how MD5 reads its
// message words.
inline std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

// MD5's standard starting state. pending_ is only read by transform once update has filled all 64
// bytes of it.
Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

// Each step adds the round function, a message word and a constant into a, rotates it and adds b.
// The argument orders in FOUR rename the four words, so no values have to move.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                           \
    a += f(b, c, d) + (x) + (t);                                                                   \
    a = rotl(a, s) + b;
// F takes y's bits where x is set and z's elsewhere, and G takes x's bits where z is set and y's
// elsewhere; both are written with xor so that no complement is needed.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Fully unrolled: rekeying hashes about four bytes for every byte enciphered.
void Md5::transform(const std::uint8_t block[64]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = load_le32(block + 4 * i);
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // clang-format off
#define R1(a, b, c, d, i) MD5_STEP(MD5_F, a, b, c, d, m[(i)], kSine[(i)], kShift[(i)])
// Step i of round two reads word (5i+1) mod 16: step 16 gives 81 & 15 = 1, and step 17 gives 86 &
// 15 = 6.
#define R2(a, b, c, d, i) MD5_STEP(MD5_G, a, b, c, d, m[(5 * (i) + 1) & 15], kSine[(i)], kShift[(i)])
#define R3(a, b, c, d, i) MD5_STEP(MD5_H, a, b, c, d, m[(3 * (i) + 5) & 15], kSine[(i)], kShift[(i)])
#define R4(a, b, c, d, i) MD5_STEP(MD5_I, a, b, c, d, m[(7 * (i)) & 15], kSine[(i)], kShift[(i)])
// Each step shifts the roles of a, b, c and d by one place, so after four steps they are back
// where they started.
#define FOUR(R, i) R(a, b, c, d, i) R(d, a, b, c, i + 1) R(c, d, a, b, i + 2) R(b, c, d, a, i + 3)
    FOUR(R1, 0)  FOUR(R1, 4)  FOUR(R1, 8)  FOUR(R1, 12)
    FOUR(R2, 16) FOUR(R2, 20) FOUR(R2, 24) FOUR(R2, 28)
    FOUR(R3, 32) FOUR(R3, 36) FOUR(R3, 40) FOUR(R3, 44)
    FOUR(R4, 48) FOUR(R4, 52) FOUR(R4, 56) FOUR(R4, 60)
#undef FOUR
#undef R1
#undef R2
#undef R3
#undef R4
    // The round macros end without a semicolon: left to itself, the formatter would indent
    // the next statement as their continuation.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    // clang-format on
}

void Md5::update(const std::uint8_t* data, std::size_t length) {
    // Taken before length_ grows, so it counts the bytes already waiting in pending_: after 70
    // bytes, 6 are waiting.
    std::size_t used = length_ % 64;
    length_ += length;
    if (used != 0) {
        const std::size_t take = std::min<std::size_t>(64 - used, length);
        std::memcpy(pending_ + used, data, take);
        data += take;
        length -= take;
        // Input that does not complete the block stays buffered, and nothing is transformed.
        if (used + take < 64) return;
        transform(pending_);
    }
    // Whole blocks are hashed straight from the caller's memory. At most 63 bytes are left over
    // for pending_.
    for (; length >= 64; data += 64, length -= 64) transform(data);
    std::memcpy(pending_, data, length);
}

Md5Digest Md5::finish() {
    // Captured before padding, because the update calls below also advance length_.
    const std::uint64_t bits = length_ * 8;
    static constexpr std::uint8_t kPad[64] = {0x80};
    const std::size_t used = length_ % 64;
    // Pads to 56 bytes past a block boundary, so the 8 length bytes close the block. With 3 bytes
    // used, 53 pad bytes follow; with 60 used, 60 follow and a second block is added. Only the
    // first pad byte is 0x80, and the rest are zero.
    update(kPad, used < 56 ? 56 - used : 120 - used);
    std::uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = std::uint8_t(bits >> (8 * i));
    update(tail, 8);
    Md5Digest digest;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = std::uint8_t(state_[i] >> (8 * j));
    return digest;
}

Md5Digest md5(const std::uint8_t* data, std::size_t length) {
    Md5 context;
    context.update(data, length);
    return context.finish();
}

} // namespace tumbler
