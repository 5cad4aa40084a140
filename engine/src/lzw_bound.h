// A cheap test that spares the block coder an attempt whose failure is certain.
#pragma once

#include <cstdint>

namespace tumbler {

// True only when coding these n bytes at this code width (10..12) is certain to hit the
// coder's limit of n output bytes, so that the block will be stored plain. Counts the byte
// pairs that repeat an earlier pair: the coder cannot write fewer codes than n minus them.
// A block that repeats many pairs in its first few hundred bytes is answered false early
// (false only ever means the coder runs in full).
bool lzw_cannot_shrink(const std::uint8_t* in, std::uint32_t n, int width);

} // namespace tumbler
