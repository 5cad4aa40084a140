// MD5 of RFC 1321, self-contained: the engine depends on nothing outside itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tumbler {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5 {
  public:
    Md5();
    void update(const std::uint8_t* data, std::size_t length);
    Md5Digest finish();

  private:
    void transform(const std::uint8_t block[64]);

    std::uint32_t state_[4];
    std::uint64_t length_ = 0; // bytes fed so far
    std::uint8_t pending_[64];
};

Md5Digest md5(const std::uint8_t* data, std::size_t length);

// The digests of count messages, the same as md5() of each; side by side where the
// processor allows.
void md5_many(const std::uint8_t* const* data, const std::size_t* lengths, int count,
              Md5Digest* out);

} // namespace tumbler
