// The ways md5_many can run, so that each can be chosen and tested on its own.
#pragma once

#include "md5.h"

namespace tumbler {

enum class Md5Path { Portable, Avx2, Avx512 };

// Whether this processor (and this build) can run the path.
bool md5_path_available(Md5Path path);

// md5_many on the given path, or on the next narrower one it cannot take.
void md5_many_on(Md5Path path, const std::uint8_t* const* data, const std::size_t* lengths,
                 int count, Md5Digest* out);

} // namespace tumbler
