// Buffers and the key-text test.
#include "LockedPages.h"
#include "engine.h"

#include <new>
#include <string.h>

namespace tumbler {
namespace {

template <class T> std::unique_ptr<T[]> zeroed(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// Wipes before release so no plaintext or key-derived bytes linger in freed memory.
template <class T> void wipe(std::unique_ptr<T[]>& buffer, std::size_t count) {
    if (buffer) explicit_bzero(buffer.get(), count * sizeof(T));
    buffer.reset();
}

template <class T, std::size_t N> void wipe(T (&array)[N]) {
    explicit_bzero(array, sizeof array);
}

// Wipes and releases the buffers alone: a fresh allocation keeps a key already seeded.
void release_buffers() {
    EngineState& s = state();
    wipe(s.main_buffer, kBufferSize);
    wipe(s.aux_buffer, kBufferSize);
    wipe(s.mask_buffer, kBufferSize);
    wipe(s.prefix_table, kTableSize);
    wipe(s.char_table, kTableSize);
    wipe(s.encoder_slots, kEncoderSlots);
    wipe(s.encoder_codes, kEncoderCodes);
    wipe(s.pair_marks, kPairMarks);
    s.pair_mark = 0;
    s.allocated = false;
}

} // namespace

bool allocate_buffers() {
    EngineState& s = state();
    // The key copy, the key schedule and the generators' runs live in the engine's state:
    // kept out of swap from the first operation on, where the locked-memory limit allows.
    static const bool state_locked = outside::LockPages(&s, sizeof s);
    (void)state_locked;
    release_buffers();
    s.allocated = true;
    s.main_buffer = zeroed<std::uint8_t>(kBufferSize);
    s.aux_buffer = zeroed<std::uint8_t>(kBufferSize);
    s.mask_buffer = zeroed<std::uint8_t>(kBufferSize);
    s.prefix_table = zeroed<std::int32_t>(kTableSize);
    s.char_table = zeroed<std::uint8_t>(kTableSize);
    s.encoder_slots = zeroed<std::uint32_t>(kEncoderSlots);
    s.encoder_codes = zeroed<std::uint16_t>(kEncoderCodes);
    s.pair_marks = zeroed<std::uint16_t>(kPairMarks);
    if (s.main_buffer && s.aux_buffer && s.mask_buffer && s.prefix_table && s.char_table &&
        s.encoder_slots && s.encoder_codes && s.pair_marks)
        return true;
    release_buffers();
    return false;
}

void deallocate_buffers() {
    release_buffers();
    // Every operation seeds these afresh, so nothing key-derived need outlive it.
    EngineState& s = state();
    wipe(s.key);
    wipe(s.digest_pool);
    wipe(s.subblock_key);
    wipe(s.previous);
    wipe(s.interleave);
    wipe(s.permutation);
    s.draws.reset(Generators());
    filler_seed(1);
}

bool key_is_text(const std::uint8_t* bytes, std::int32_t length) {
    if (bytes == nullptr) return length == 0;
    std::int32_t i = 0;
    int carriage_returns = 0;
    for (; i < length; ++i) {
        const std::uint8_t c = bytes[i];
        if (c == 13) ++carriage_returns;
        const bool printable = c >= 32 && c <= 168;
        const bool line_end = c == 13 && (i == length - 1 || bytes[i + 1] == 10);
        const bool line_feed = c == 10 && i > 0 && bytes[i - 1] == 13;
        if (!printable && !line_end && !line_feed) break;
    }
    if (length > 0 && carriage_returns > 3) return false;
    if (i < length && bytes[i] == 0) {
        for (std::int32_t j = i + 1; j < length; ++j)
            if (bytes[j] != 0) return false;
        return true;
    }
    return i == length;
}

} // namespace tumbler
