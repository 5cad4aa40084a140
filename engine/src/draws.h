// Byte arithmetic of the masks and keys, sixteen bytes at a time where the length allows.
#pragma once

#include "engine.h"

#include <cstdint>
#include <cstring>

namespace tumbler {

// All-ones where sign % 3 == 0, else zero: for a byte, (sign * 171) >> 9 is sign / 3.
inline std::uint8_t divisible_by_three(std::uint8_t sign) {
    return ((std::uint32_t(sign) * 171u) >> 9) * 3u == sign ? 0xFF : 0x00;
}

// amount, or its negation modulo 256 where all is all-ones.
inline std::uint8_t negated_where(std::uint8_t amount, std::uint8_t all) {
    return std::uint8_t((amount ^ all) - all);
}

// The masks of sixteen bytes at once, in the processor's vector registers.
using ByteLanes = std::uint8_t __attribute__((vector_size(16)));

// 171 is 3's inverse modulo 256: a byte is a multiple of 3 exactly when its product with
// 171 (modulo 256) is at most 85. Byte products and comparisons stay in vector registers.
inline ByteLanes divisible_by_three(ByteLanes signs) {
    const ByteLanes product = signs * std::uint8_t(171);
    return ByteLanes(product <= std::uint8_t(85));
}

// out[i] = amounts[i], negated where signs[i] % 3 != 0 (flip_divisible false) or where
// it is 0 (flip_divisible true); out may be amounts itself.
inline void signed_amounts(std::uint8_t* out, const std::uint8_t* signs,
                           const std::uint8_t* amounts, std::uint32_t n, bool flip_divisible) {
    const std::uint8_t invert = flip_divisible ? 0x00 : 0xFF;
    std::uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        ByteLanes sign, amount;
        std::memcpy(&sign, signs + i, 16);
        std::memcpy(&amount, amounts + i, 16);
        const ByteLanes all = divisible_by_three(sign) ^ invert;
        const ByteLanes result = (amount ^ all) - all;
        std::memcpy(out + i, &result, 16);
    }
    for (; i < n; ++i)
        out[i] = negated_where(amounts[i], std::uint8_t(divisible_by_three(signs[i]) ^ invert));
}

// data[i] += amounts[i] for the n bytes.
inline void add_bytes(std::uint8_t* data, const std::uint8_t* amounts, std::uint32_t n) {
    std::uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        ByteLanes value, amount;
        std::memcpy(&value, data + i, 16);
        std::memcpy(&amount, amounts + i, 16);
        value += amount;
        std::memcpy(data + i, &value, 16);
    }
    for (; i < n; ++i) data[i] = std::uint8_t(data[i] + amounts[i]);
}

// data[i] ^= key[i] for the n bytes.
inline void xor_key(std::uint8_t* data, const std::uint8_t* key, std::uint32_t n) {
    std::uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        ByteLanes value, mask;
        std::memcpy(&value, data + i, 16);
        std::memcpy(&mask, key + i, 16);
        value ^= mask;
        std::memcpy(data + i, &value, 16);
    }
    for (; i < n; ++i) data[i] ^= key[i];
}

// Rotates n bytes left by `by` (the byte at `by` becomes the first), through scratch, which
// takes the first `by` bytes: std::rotate would move them one at a time in cycles.
inline void rotate_left(std::uint8_t* data, std::uint32_t n, std::uint32_t by,
                        std::uint8_t* scratch) {
    std::memcpy(scratch, data, by);
    std::memmove(data, data + by, n - by);
    std::memcpy(data + (n - by), scratch, by);
}

} // namespace tumbler
