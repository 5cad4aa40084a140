// The block codec over arbitrary input: expanding any stream stays inside the buffers, and
// any block that compresses expands back to exactly itself.
#include "engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the mode and width, and at least one byte must be left to code.
    if (size < 2) return 0;
    static const bool ready = tumbler::allocate_buffers();
    if (!ready) std::abort();
    tumbler::EngineState& s = tumbler::state();
    // Both come from the first byte: 0x85 gives width 10 + 133 % 3 = 11 and, with its top bit set,
    // expand-only.
    const int width = 10 + data[0] % 3;
    const bool expand_only = data[0] & 0x80;
    ++data;
    --size;

    if (expand_only) {
        const std::uint32_t n =
            std::uint32_t(std::min<std::size_t>(size, tumbler::kMaxStoredLength));
        std::memcpy(s.main_buffer.get(), data, n);
        int status = 0;
        const std::uint32_t length = tumbler::lzw_expand_block(n, width, status);
        if (length > tumbler::kBufferSize) std::abort();
        return 0;
    }

    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(size, tumbler::kMaxStoredLength));
    std::memcpy(s.main_buffer.get(), data, n);
    const std::uint32_t stored = tumbler::lzw_compress_block(n, width);
    if (stored > tumbler::kMaxStoredLength) std::abort();
    // A block left uncompressed must come back at its own length with the buffer unchanged.
    if (!s.compressed) {
        if (stored != n || std::memcmp(s.main_buffer.get(), data, n) != 0) std::abort();
        return 0;
    }
    int status = 0;
    // Otherwise, expanding the stored block must give status zero and leave exactly the input in
    // the buffer.
    const std::uint32_t length = tumbler::lzw_expand_block(stored, width, status);
    if (status != 0 || length != n || std::memcmp(s.main_buffer.get(), data, n) != 0) std::abort();
    return 0;
}
