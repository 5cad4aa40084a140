// encrypt_file: blocks of 6152..10232 bytes, each rotated, compressed when that helps,
// masked, XORed and shuffled sub-block by sub-block, behind a prefix of random filler that
// hides the block's length and compression flag at key-dependent places.
#include "draws.h"
#include "engine.h"
#include "fileio.h"
#include "tumbler.h"

#include <algorithm>
#include <cstring>

namespace tumbler {
namespace {

constexpr std::size_t kMaxPrefix = 383;

void seal_block_normal(EngineState& s) {
    std::uint8_t* data = s.main_buffer.get();
    std::uint32_t n = s.n;
    // The mask buffer is not yet in use for this block: it serves as scratch.
    if (s.rotation != 0) rotate_left(data, n, s.rotation, s.mask_buffer.get());
    n = lzw_compress_block(n, s.code_width);

    // Each byte takes an A (add or subtract) and a B (the amount); the mask buffer holds
    // the run of B.
    std::uint8_t* amounts = s.mask_buffer.get();
    std::uint8_t signs[kMaxStoredLength];
    s.draws.take_a(signs, n);
    s.draws.take_b(amounts, n);
    // Added where A % 3 != 0, subtracted where it is 0.
    signed_amounts(amounts, signs, amounts, n, true);
    add_bytes(data, amounts, n);

    for (std::uint32_t offset = 0;;) {
        const std::uint32_t length = s.subblock_length;
        std::memcpy(s.previous, data + offset, length);
        const std::uint32_t m = std::min(length, n - offset);
        xor_key(data + offset, s.subblock_key, m);
        shuffle_subblock(data + offset, m);
        offset += length;
        if (offset >= n) break;
        ++s.subblock_counter;
        rekey_subblock();
    }
    s.n = n;
}

// Decoy contents: the written body has a scaled length while the header carries the marker.
void seal_block_dummy(EngineState& s) {
    std::uint8_t* data = s.main_buffer.get();
    const std::uint32_t r = filler_rand() % 9u;
    s.n = s.n * (r + 1) / (r + 2);
    for (std::uint32_t i = 0; i < s.n; ++i) data[i] = std::uint8_t(filler_rand() + i);
    s.compressed = int((filler_rand() >> 2) & 1u);
}

// A record that failed to reach the disk came before whatever stopped the loop: its code wins.
std::int32_t fail(InputFile& in, OutputFile& out, RecordWriter& writer, std::int32_t code) {
    switch (writer.finish()) {
    case WriteFailure::None:
        break;
    case WriteFailure::DeviceFull:
        code = TUMBLER_ERR_DEVICE_FULL;
        break;
    case WriteFailure::Write:
    case WriteFailure::Sync:
        code = TUMBLER_ERR_WRITE;
        break;
    }
    in.close();
    out.remove();
    return code;
}

} // namespace

std::int32_t encrypt_file(const char* input_path, const char* output_path) {
    EngineState& s = state();
    if (!s.allocated) return TUMBLER_ERR_NOT_ALLOCATED;
    InputFile in;
    OutputFile out;
    if (const std::int32_t opened = open_files(in, input_path, out, output_path); opened != 0)
        return opened;
    Draws& g = s.draws;
    const DrawAhead ahead(g);
    RecordWriter writer(out);

    for (s.block_index = 0;; ++s.block_index) {
        if (in.at_end()) break;
        s.subblock_counter = 0;
        block_key_setup();

        std::uint32_t requested = 8192;
        for (int i = 0; i < 8; ++i) requested -= g.A();
        for (int i = 0; i < 8; ++i) requested += g.B();

        const long got = in.read(s.main_buffer.get(), requested, kBufferSize);
        if (got < 0) return fail(in, out, writer, TUMBLER_ERR_READ);
        if (got == 0) break; // the input shrank after the end test
        s.n = std::uint32_t(got);

        const std::uint32_t high = g.A();
        s.rotation = (high * 256u + g.B()) % s.n;
        s.code_width = g.A() % 3 + 10;
        const std::uint8_t b1 = g.B(), a1 = g.A(), b2 = g.B(), a2 = g.A(), b3 = g.B(), a3 = g.A(),
                           b4 = g.B();

        if (s.dummy != 0)
            seal_block_dummy(s);
        else
            seal_block_normal(s);

        const std::uint32_t stored = s.dummy != 0 ? kDummyMarker : s.n;
        const std::uint8_t h0 = std::uint8_t((stored & 0xFF) ^ a1);
        const std::uint8_t h1 = std::uint8_t(((stored >> 8) & 0xFF) ^ (s.compressed << 7) ^ b2);

        std::uint8_t prefix[kMaxPrefix];
        const std::uint32_t prefix_length = (b1 & 0x7Fu) + 256u;
        for (std::uint32_t i = 0; i < prefix_length; ++i)
            prefix[i] = std::uint8_t(filler_rand() >> 3);
        prefix[a2 & 0x7F] = h0 ^ b3;
        prefix[128 + (a3 & 0x7F)] = h1 ^ b4;

        if (!writer.put({{prefix, prefix_length}, {s.main_buffer.get(), s.n}}))
            return fail(in, out, writer, TUMBLER_ERR_WRITE);
    }
    if (writer.finish() != WriteFailure::None) return fail(in, out, writer, TUMBLER_ERR_WRITE);
    in.close();
    out.close();
    return TUMBLER_OK;
}

} // namespace tumbler
