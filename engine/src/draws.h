// Runs of generator bytes drawn at once. A and B are separate streams, so a routine that
// knows how many of each it will take may draw them ahead in bulk without changing either.
#pragma once

#include "engine.h"

#include <cstdint>

namespace tumbler {

// The next count bytes of A, exactly as count calls of Generators::A() give them.
void draw_lcg_bytes(Generators& g, std::uint8_t* out, std::uint32_t count);
// The next count bytes of B, exactly as count calls of Generators::B() give them.
void draw_pm_bytes(Generators& g, std::uint8_t* out, std::uint32_t count);
// Both at once: the next count bytes of A into a and of B into b.
void draw_both(Generators& g, std::uint8_t* a, std::uint8_t* b, std::uint32_t count);

} // namespace tumbler
