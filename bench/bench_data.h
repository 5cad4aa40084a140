// Deterministic sample data for the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Bytes that do not compress.
std::vector<std::uint8_t> random_data(std::size_t size);
// English-like prose, as messages are.
std::vector<std::uint8_t> text_data(std::size_t size);

} // namespace bench
