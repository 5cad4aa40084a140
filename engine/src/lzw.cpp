// The engine's block codec: fixed-width LZW (10, 11 or 12 bits) whose code stream is stored
// rotated left by a third of its length. The dictionary is never reset within a block.
#include "engine.h"
#include "lzw_bound.h"

#include <algorithm>
#include <cstring>

namespace tumbler {
namespace {

constexpr std::uint32_t kStackSize = 4096;
constexpr int kMaxChainLinks = 4094;

struct Width {
    explicit Width(int w) : bits(w), end_code((1 << w) - 1), max_code((1 << w) - 2) {}
    int bits;
    int end_code;
    int max_code; // highest assignable code
};

// MSB-first bit reader. It looks up to four bytes ahead, as the format allows, but never
// past the end of its buffer: bytes beyond it read as zero, and a code that would need
// them ends decoding instead of reading foreign memory.
struct CodeReader {
    const std::uint8_t* in;
    std::uint32_t limit; // bytes of buffer that may be read
    int width;
    std::uint32_t bit_buffer = 0;
    int bit_count = 0;
    std::uint32_t position = 0;
    std::uint64_t bits_taken = 0;

    bool get(int& code) {
        while (bit_count <= 24) {
            const std::uint32_t byte = position < limit ? in[position] : 0;
            ++position;
            bit_buffer |= byte << (24 - bit_count);
            bit_count += 8;
        }
        bits_taken += std::uint64_t(width);
        if (bits_taken > std::uint64_t(limit) * 8) return false;
        code = int(bit_buffer >> (32 - width));
        bit_buffer <<= width;
        bit_count -= width;
        return true;
    }
};

// The encoder's dictionary: (prefix code, byte) -> code, in packed slots of its own with
// linear probing. Where entries are kept is never seen outside the coder, only the codes it
// writes; the decoder's tables are the decoder's alone. All slots are empty between attempts.
struct EncoderDictionary {
    std::uint32_t* slots; // pair << 12 | code; 0 is empty, as codes start at 256

    static std::uint32_t home(std::uint32_t pair) {
        return (pair * 0x9E3779B1u) >> (32 - kEncoderSlotBits);
    }
};

// Packs codes of the given width MSB first; a partial last byte is never written.
std::uint32_t pack_codes(const std::uint16_t* codes, std::uint32_t count, int width,
                         std::uint8_t* out) {
    std::uint64_t pending = 0;
    int bits = 0;
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        pending = pending << width | codes[i];
        bits += width;
        if (bits >= 32) {
            bits -= 32;
            const auto word = std::uint32_t(pending >> bits);
            out[written] = std::uint8_t(word >> 24);
            out[written + 1] = std::uint8_t(word >> 16);
            out[written + 2] = std::uint8_t(word >> 8);
            out[written + 3] = std::uint8_t(word);
            written += 4;
        }
    }
    while (bits >= 8) {
        bits -= 8;
        out[written++] = std::uint8_t(pending >> bits);
    }
    return written;
}

// Pushes the expansion of code onto the stack from position start; returns the top position,
// or -1 when the chain has more than kMaxChainLinks coded links.
int unwind(const EngineState& s, std::uint8_t* stack, int start, int code) {
    int position = start;
    int stored = 0;
    while (code > 255) {
        if (stored == kMaxChainLinks) return -1;
        stack[position++] = s.char_table[code];
        ++stored;
        code = s.prefix_table[code];
    }
    stack[position] = std::uint8_t(code);
    return position;
}

// Where decoding stands between two codes: what both ways of expanding codes carry on from.
// The two ways are inlined into decode so that it stays in registers: out may alias anything,
// so out of line every byte written would make them load it again.
struct DecodeProgress {
    CodeReader reader;
    std::uint32_t count = 0; // bytes written
    int next_code = 256;
    int old_code = 0;
    int new_code = 0;
    std::uint8_t last = 0; // first byte of the latest expansion
};

// While every code read stands for a stretch of the output already written (a byte, a code
// this block defined, or the code being defined), its bytes are copied from there instead of
// walked down the prefix chain. The tables are still filled as they always are. Stops at the
// end code, on a failure (status set), or at the first code that does not stand for such a
// stretch, which only damaged streams hold; the chain walk then takes the rest of the block,
// its lookups reading the tables.
[[gnu::always_inline]] inline void copy_known_stretches(EngineState& s, const Width& w,
                                                        DecodeProgress& d, std::uint8_t* out,
                                                        std::uint32_t out_limit, int& status) {
    std::uint32_t stretches[4096]; // start << 16 | length, of every code defined so far
    std::uint32_t old_start = 0, old_length = 1;
    while (d.new_code != w.end_code) {
        std::uint32_t start, length;
        if (d.new_code <= 255) {
            if (d.count >= out_limit) {
                status = kExpandOverflow;
                return;
            }
            start = d.count;
            length = 1;
            out[d.count++] = std::uint8_t(d.new_code);
        } else if (d.new_code <= d.next_code) {
            const bool defined = d.new_code < d.next_code;
            const std::uint32_t from = defined ? stretches[d.new_code] >> 16 : old_start;
            length = defined ? stretches[d.new_code] & 0xFFFFu : old_length + 1;
            start = d.count;
            const std::uint32_t room = out_limit - d.count;
            if (length <= 16 && room >= 16) {
                // The source ends where the copy starts at the latest; bytes past the
                // length are written over by what follows.
                std::uint8_t chunk[16];
                std::memcpy(chunk, out + from, 16);
                std::memcpy(out + d.count, chunk, 16);
                if (!defined) out[d.count + old_length] = out[from];
                d.count += length;
            } else {
                const std::uint32_t copied = std::min(length, room);
                for (std::uint32_t i = 0; i < copied; ++i) out[d.count + i] = out[from + i];
                d.count += copied;
                if (copied < length) {
                    status = kExpandOverflow;
                    return;
                }
            }
        } else {
            return;
        }
        d.last = out[start];
        if (d.next_code <= w.max_code) {
            s.prefix_table[d.next_code] = d.old_code;
            s.char_table[d.next_code] = d.last;
            stretches[d.next_code] = old_start << 16 | (old_length + 1);
            ++d.next_code;
        }
        d.old_code = d.new_code;
        old_start = start;
        old_length = length;
        if (!d.reader.get(d.new_code)) {
            status = kExpandPastBuffer;
            return;
        }
    }
}

// Expands each code by walking its prefix chain in the tables onto a stack, up to the end
// code or a failure (status set).
[[gnu::always_inline]] inline void walk_prefix_chains(EngineState& s, const Width& w,
                                                      DecodeProgress& d, std::uint8_t* out,
                                                      std::uint32_t out_limit, int& status) {
    std::uint8_t stack[kStackSize];
    while (d.new_code != w.end_code) {
        int top;
        if (d.new_code >= d.next_code) {
            stack[0] = d.last;
            top = unwind(s, stack, 1, d.old_code);
        } else {
            top = unwind(s, stack, 0, d.new_code);
        }
        if (top < 0) {
            status = kExpandChainTooLong;
            return;
        }
        d.last = stack[top];
        for (int p = top; p >= 0; --p) {
            if (d.count >= out_limit) {
                status = kExpandOverflow;
                return;
            }
            out[d.count++] = stack[p];
        }
        if (d.next_code <= w.max_code) {
            s.prefix_table[d.next_code] = d.old_code;
            s.char_table[d.next_code] = d.last;
            ++d.next_code;
        }
        d.old_code = d.new_code;
        if (!d.reader.get(d.new_code)) {
            status = kExpandPastBuffer;
            return;
        }
    }
}

// Decodes from in (readable up to in_limit bytes) into out, at most out_limit bytes.
std::uint32_t decode(EngineState& s, const Width& w, const std::uint8_t* in, std::uint32_t in_limit,
                     std::uint8_t* out, std::uint32_t out_limit, int& status) {
    status = kExpandOk;
    DecodeProgress d{CodeReader{in, in_limit, w.bits}};
    if (!d.reader.get(d.old_code)) {
        status = kExpandPastBuffer;
        return d.count;
    }
    d.last = std::uint8_t(d.old_code);
    out[d.count++] = d.last;
    if (!d.reader.get(d.new_code)) {
        status = kExpandPastBuffer;
        return d.count;
    }
    // A first code above 255 names no stretch written yet: only the chain walk can take it.
    if (d.old_code <= 255) copy_known_stretches(s, w, d, out, out_limit, status);
    if (status == kExpandOk) walk_prefix_chains(s, w, d, out, out_limit, status);
    return d.count;
}

} // namespace

namespace {

// The coder itself. Fails (-1) as soon as the output limit makes failure certain: output only
// grows, and the rule fails at equality or when fewer than three bytes remain at the end.
// Codes are gathered first and packed once the attempt has succeeded, which leaves the loop
// with no branch on the data but the rare probe past an occupied slot.
long encode(const std::uint8_t* in, std::uint32_t n, std::uint8_t* out, std::uint32_t limit,
            int width) {
    if (n == 0) return -1;
    const Width w(width);
    EngineState& s = state();
    EncoderDictionary dictionary{s.encoder_slots.get()};
    std::uint16_t* codes = s.encoder_codes.get();
    // After k codes floor(k * w / 8) bytes are out; with three more they pass the limit from
    // this many codes on.
    const std::int64_t room_bits = 8 * (std::int64_t(limit) - 2);
    const std::int64_t failing_count = room_bits <= 0 ? 0 : (room_bits + width - 1) / width;
    if (failing_count == 0) return -1;
    const auto fail_at = std::uint32_t(std::min<std::int64_t>(failing_count, kBufferSize));

    std::uint16_t added[kEncoderSlots / 2];
    std::uint32_t added_count = 0;
    const auto clear = [&] {
        for (std::uint32_t i = 0; i < added_count; ++i) dictionary.slots[added[i]] = 0;
    };
    std::uint32_t next_code = 256;
    const auto max_code = std::uint32_t(w.max_code);
    std::uint32_t emitted = 0;
    std::uint32_t string = in[0];
    for (std::uint32_t position = 1; position != n; ++position) {
        const std::uint8_t byte = in[position];
        const std::uint32_t pair = string << 8 | byte;
        std::uint32_t slot = EncoderDictionary::home(pair);
        std::uint32_t entry = dictionary.slots[slot];
        if (entry != 0 && entry >> 12 != pair) [[unlikely]] {
            do {
                slot = (slot + 1) & (kEncoderSlots - 1);
                entry = dictionary.slots[slot];
            } while (entry != 0 && entry >> 12 != pair);
        }
        const bool found = entry != 0;
        const bool add = !found && next_code <= max_code;
        codes[emitted] = std::uint16_t(string);
        emitted += !found;
        dictionary.slots[slot] = add ? pair << 12 | next_code : entry;
        added[added_count] = std::uint16_t(slot);
        added_count += add;
        next_code += add;
        string = found ? entry & 0xFFFu : byte;
        if (emitted >= fail_at) [[unlikely]] {
            clear();
            return -1;
        }
    }
    clear();
    codes[emitted++] = std::uint16_t(string);
    codes[emitted++] = std::uint16_t(w.end_code);
    codes[emitted++] = 0;
    return long(pack_codes(codes, emitted, width, out));
}

} // namespace

long lzw_encode(const std::uint8_t* in, std::uint32_t n, std::uint8_t* out, std::uint32_t limit,
                int width) {
    return encode(in, n, out, limit, width);
}

namespace {
constexpr std::uint32_t kEarlyPositions = 512;
constexpr std::int64_t kEarlyRepeats = 64;
} // namespace

bool lzw_cannot_shrink(const std::uint8_t* in, std::uint32_t n, int width) {
    // Fewer than three bytes never hold the three codes a stream needs at least.
    if (n < 3) return true;
    // Every phrase of two or more bytes is a dictionary string, so each of its byte pairs
    // also starts at an earlier position; with D such repeated pair positions the coder
    // writes E >= n - D codes. It gives up when, before writing its last data code, the
    // floor((E - 1) * w / 8) bytes already out plus three pass n: certain once
    // (n - D - 1) * w >= 8 * (n - 2), that is while D stays at or below this many.
    const std::int64_t length = n;
    const std::int64_t most_repeats = length - 1 - (8 * (length - 2) + width - 1) / width;
    if (most_repeats < 0) return false;
    // Each pair's mark is the number of the call that last saw it, so nothing is cleared
    // between calls; when the number wraps, the marks start again from nothing.
    EngineState& s = state();
    std::uint16_t* seen_in = s.pair_marks.get();
    const std::uint16_t mark = ++s.pair_mark;
    if (mark == 0) {
        std::memset(seen_in, 0, kPairMarks * sizeof *seen_in);
        s.pair_mark = 1;
        return lzw_cannot_shrink(in, n, width);
    }
    std::int64_t repeats = 0;
    unsigned pair = in[0];
    // Once the positions left could not pass the allowance even if all repeated, the
    // answer is known; each repeat found moves that point one position on. Counting
    // without a branch per pair spares the mispredictions of random data.
    const std::int64_t end = length - most_repeats;
    for (std::uint32_t i = 1; i < end + repeats; ++i) {
        pair = (pair << 8 | in[i]) & 0xFFFFu;
        repeats += std::int64_t(seen_in[pair] == mark);
        seen_in[pair] = mark;
        if (repeats > most_repeats) return false;
        // Text repeats a pair at nearly every position from its start, while data that
        // cannot be compressed repeats a handful in the first few hundred: give up on
        // certainty early for the first kind, which the coder then simply tries.
        if (i == kEarlyPositions && repeats > kEarlyRepeats) return false;
    }
    return true;
}

std::uint32_t lzw_compress_block(std::uint32_t n, int width) {
    EngineState& s = state();
    s.compressed = 0;
    if (width < 10 || width > 12) return 0;
    std::uint8_t* main = s.main_buffer.get();
    std::uint8_t* aux = s.aux_buffer.get();
    // Blocks certain to fail, which is every block of data already compressed, cost only the
    // pair count.
    if (lzw_cannot_shrink(main, n, width)) return n;
    const long coded = encode(main, n, aux, n, width);
    // A stream longer than the largest stored length could not be decrypted: store plain.
    if (coded < 0 || std::uint32_t(coded) > kMaxStoredLength) return n;

    const std::uint32_t c = std::uint32_t(coded);
    const std::uint32_t k = c / 3;
    std::memcpy(main, aux + k, c - k);
    std::memcpy(main + (c - k), aux, k);
    s.compressed = 1;
    return c;
}

std::uint32_t lzw_expand_block(std::uint32_t n, int width, int& status) {
    EngineState& s = state();
    status = kExpandOk;
    if (width < 10 || width > 12) return 0;
    std::uint8_t* main = s.main_buffer.get();
    std::uint8_t* aux = s.aux_buffer.get();

    // Undo the rotation by a third.
    const std::uint32_t k = n / 3;
    std::memcpy(aux, main, n - k);
    std::memmove(main, main + (n - k), k);
    std::memcpy(main + k, aux, n - k);

    const std::uint32_t length =
        decode(s, Width(width), main, kBufferSize, aux, kBufferSize, status);
    if (length == 0 && status == kExpandOk) status = kExpandEmpty;
    std::memcpy(main, aux, length);
    return length;
}

} // namespace tumbler
