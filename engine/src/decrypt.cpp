// decrypt_file: replays every draw of encryption, finds each record's hidden header, undoes
// the block transform and writes each block as soon as it is decrypted.
#include "draws.h"
#include "engine.h"
#include "fileio.h"
#include "tumbler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace tumbler {
namespace {

constexpr int kMaxBadBlocks = 9;
constexpr double kRandomLooking = 0.8;

// The randomness measure of outside library utilpack20, found beside this engine:
// -21 when the library cannot be loaded, -22 when it lacks the function.
double measure_randomness(const std::string& path) {
    Dl_info info{};
    std::string folder = ".";
    if (::dladdr(reinterpret_cast<void*>(&measure_randomness), &info) != 0 &&
        info.dli_fname != nullptr) {
        const std::string self = info.dli_fname;
        const std::size_t slash = self.rfind('/');
        if (slash != std::string::npos) folder = self.substr(0, slash);
    }
    void* library = ::dlopen((folder + "/libutilpack20.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return -21;
    using Measure = double(const char*, std::int32_t);
    auto* file_randomness = reinterpret_cast<Measure*>(::dlsym(library, "file_randomness"));
    if (file_randomness == nullptr) {
        ::dlclose(library);
        return -22;
    }
    const double value = file_randomness(path.c_str(), 256);
    ::dlclose(library);
    return value;
}

// Keeps partial output only when it does not look random (a wrong key gives random-looking
// output). Returns true when the output was removed.
bool discard_partial_output(OutputFile& out) {
    if (out.size() == 0) {
        out.remove();
        return true;
    }
    out.close();
    const double value = measure_randomness(out.path());
    if (value > 0 && value < kRandomLooking) return false;
    out.remove();
    return true;
}

std::int32_t abort_with(InputFile& in, OutputFile& out, RecordWriter& writer, std::int32_t code) {
    // A block that failed to reach the disk came before whatever stopped the loop.
    if (writer.finish() != WriteFailure::None) code = TUMBLER_ERR_WRITE_KEPT;
    in.close();
    // Each kept-output code lies 10 below the code of the same failure with the output deleted.
    return discard_partial_output(out) ? code + (TUMBLER_ERR_READ - TUMBLER_ERR_READ_KEPT) : code;
}

// Undoes seal_block; false when the block's compressed stream does not expand (a bad block),
// with the bytes decoded before the failure left in the buffer.
bool unseal_block(EngineState& s) {
    std::uint8_t* data = s.main_buffer.get();
    std::uint8_t* mask = s.mask_buffer.get();
    std::uint32_t n = s.n;

    // Each byte takes an A (added or subtracted) and a B (the amount).
    std::uint8_t signs[kMaxStoredLength];
    s.draws.take_a(signs, n);
    s.draws.take_b(mask, n);
    // Undone by subtracting where A % 3 != 0 and adding where it is 0.
    signed_amounts(mask, signs, mask, n, false);

    for (std::uint32_t offset = 0;;) {
        const std::uint32_t length = s.subblock_length;
        const std::uint32_t m = std::min(length, n - std::min(n, offset));
        unshuffle_subblock(data + offset, m);
        xor_key(data + offset, s.subblock_key, m);
        std::memcpy(s.previous, data + offset, length);
        offset += length;
        if (offset >= n) break;
        ++s.subblock_counter;
        rekey_subblock();
    }

    add_bytes(data, mask, n);

    if (s.compressed != 0) {
        int status = kExpandOk;
        n = lzw_expand_block(n, s.code_width, status);
        s.n = n;
        if (status != kExpandOk) return false;
    }
    // An empty plain record decrypts to nothing (there is nothing to rotate).
    if (n == 0) return true;
    const std::uint32_t rotation = s.rotation % n;
    // Right by the rotation; the mask is spent, so its buffer serves as scratch.
    if (rotation != 0) rotate_left(data, n, n - rotation, s.mask_buffer.get());
    return true;
}

// Failures of this record are passed over.
void write_bad_block(RecordWriter& writer, const EngineState& s, int count) {
    char start[64], end[64];
    const int start_length =
        std::snprintf(start, sizeof start, "\n\n!!! START OF BAD BLOCK #%d !!!\n\n", count);
    const int end_length =
        std::snprintf(end, sizeof end, "\n\n!!! END OF BAD BLOCK #%d !!!\n\n", count);
    (void)writer.put({{start, std::size_t(start_length)},
                      {s.main_buffer.get(), s.n},
                      {end, std::size_t(end_length)}},
                     OnFailure::Ignore);
}

} // namespace

std::int32_t decrypt_file(const char* input_path, const char* output_path) {
    EngineState& s = state();
    if (!s.allocated) return TUMBLER_ERR_NOT_ALLOCATED;
    InputFile in;
    OutputFile out;
    if (const std::int32_t opened = open_files(in, input_path, out, output_path); opened != 0)
        return opened;
    Draws& g = s.draws;
    const DrawAhead ahead(g);
    std::uint8_t* data = s.main_buffer.get();
    std::uint8_t* prefix = s.aux_buffer.get();
    int bad_blocks = 0;
    RecordWriter writer(out);

    for (s.block_index = 0;; ++s.block_index) {
        if (in.at_end()) break;
        s.subblock_counter = 0;
        block_key_setup();

        // The draws that chose the block length at encryption.
        for (int i = 0; i < 8; ++i) g.A();
        for (int i = 0; i < 8; ++i) g.B();
        const std::uint32_t high = g.A();
        s.rotation = high * 256u + g.B(); // reduced once the block length is known
        s.code_width = g.A() % 3 + 10;

        const std::uint8_t b1 = g.B();
        if (in.read(prefix, (b1 & 0x7Fu) + 256u, kBufferSize) < 0)
            return abort_with(in, out, writer, TUMBLER_ERR_READ_KEPT);
        const std::uint8_t a1 = g.A(), b2 = g.B(), a2 = g.A();
        const std::uint8_t h0 = prefix[a2 & 0x7F] ^ g.B();
        const std::uint8_t a3 = g.A();
        const std::uint8_t x = prefix[128 + (a3 & 0x7F)] ^ g.B() ^ b2;
        s.compressed = x >> 7;
        const std::uint32_t stored = std::uint32_t(x & 0x7F) * 256u + std::uint8_t(h0 ^ a1);

        if (stored == kDummyMarker) {
            if (writer.finish() != WriteFailure::None)
                return abort_with(in, out, writer, TUMBLER_ERR_WRITE_KEPT);
            in.close();
            discard_partial_output(out);
            return TUMBLER_ERR_DUMMY;
        }
        if (stored > kMaxStoredLength)
            return abort_with(in, out, writer, TUMBLER_ERR_BAD_LENGTH_KEPT);

        // A short read is not reported: the block is decoded from what the buffer holds.
        s.n = stored;
        if (in.read(data, s.n, kBufferSize) < 0)
            return abort_with(in, out, writer, TUMBLER_ERR_READ_KEPT);

        if (unseal_block(s)) {
            if (!writer.put({{data, s.n}}))
                return abort_with(in, out, writer, TUMBLER_ERR_WRITE_KEPT);
        } else {
            ++bad_blocks;
            write_bad_block(writer, s, bad_blocks);
            if (bad_blocks == kMaxBadBlocks) break;
        }
        std::memset(data, 0, s.n);
        std::memset(s.aux_buffer.get(), 0, s.n);
    }
    if (writer.finish() != WriteFailure::None)
        return abort_with(in, out, writer, TUMBLER_ERR_WRITE_KEPT);
    in.close();
    out.close();
    return bad_blocks == 0 ? TUMBLER_OK : TUMBLER_ERR_BAD_BLOCKS_1 + 1 - bad_blocks;
}

} // namespace tumbler
