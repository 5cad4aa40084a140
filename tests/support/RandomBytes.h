// RandomBytes: the tests' one source of reproducible pseudo-random bytes (the low byte of each
// draw of a Mersenne Twister seeded with seed), for any byte container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <type_traits>

template <class Bytes> Bytes RandomBytesAs(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes;
    bytes.resize(static_cast<decltype(bytes.size())>(size));
    for (auto& byte : bytes)
        byte = static_cast<std::remove_reference_t<decltype(byte)>>(generator() & 0xFF);
    return bytes;
}
