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
constexpr int kMaxCodes = 4096 - 256; // new codes of the widest dictionary

struct Width {
    explicit Width(int w) : bits(w), shift(w - 8), end_code((1 << w) - 1), max_code((1 << w) - 2) {}
    int bits;
    int shift;
    int end_code;
    int max_code; // highest assignable code
};

// MSB-first bit writer; a partial last byte is never written.
struct CodeWriter {
    std::uint8_t* out;
    int width;
    std::uint32_t bit_buffer = 0;
    int bit_count = 0;
    std::uint32_t count = 0;

    void put(std::uint32_t code) {
        bit_buffer |= code << (32 - width - bit_count);
        bit_count += width;
        while (bit_count >= 8) {
            out[count++] = std::uint8_t(bit_buffer >> 24);
            bit_buffer <<= 8;
            bit_count -= 8;
        }
    }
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

// The encoder's dictionary: (prefix code, byte) -> code, in the engine's hash tables.
// Held as plain pointers so the probing loop keeps them in registers.
struct Dictionary {
    std::int32_t* code;
    std::int32_t* prefix;
    std::uint8_t* character;
    std::uint64_t* present; // one bit per (prefix code, byte) pair in the dictionary
    int shift;

    static std::uint32_t pair(int prefix_code, std::uint8_t byte) {
        return std::uint32_t(prefix_code) << 8 | byte;
    }
    bool contains(std::uint32_t key) const { return (present[key >> 6] >> (key & 63)) & 1; }

    int find_slot(int prefix_code, std::uint8_t byte) const {
        int index = (int(byte) << shift) ^ prefix_code;
        const int step = index == 0 ? 1 : kTableSize - index;
        for (;;) {
            const int entry = code[index];
            if (entry == -1) return index;
            if (prefix[index] == prefix_code && character[index] == byte) return index;
            index -= step;
            if (index < 0) index += kTableSize;
        }
    }

    // For a pair known to be absent, find_slot's answer is the first empty slot it probes.
    int find_empty_slot(int prefix_code, std::uint8_t byte) const {
        int index = (int(byte) << shift) ^ prefix_code;
        const int step = index == 0 ? 1 : kTableSize - index;
        while (code[index] != -1) {
            index -= step;
            if (index < 0) index += kTableSize;
        }
        return index;
    }
};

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

// Decodes from in (readable up to in_limit bytes) into out, at most out_limit bytes.
std::uint32_t decode(EngineState& s, const Width& w, const std::uint8_t* in, std::uint32_t in_limit,
                     std::uint8_t* out, std::uint32_t out_limit, int& status) {
    status = kExpandOk;
    CodeReader reader{in, in_limit, w.bits};
    std::uint32_t count = 0;
    int next_code = 256;
    std::uint8_t stack[kStackSize];

    int old_code, new_code;
    if (!reader.get(old_code)) {
        status = kExpandPastBuffer;
        return count;
    }
    std::uint8_t last = std::uint8_t(old_code);
    out[count++] = last;
    if (!reader.get(new_code)) {
        status = kExpandPastBuffer;
        return count;
    }

    // While every code read stands for a stretch of the output already written (a byte, a
    // code this block defined, or the code being defined), its bytes are copied from there
    // instead of walked down the prefix chain. The tables are still filled as they always
    // are. The first code that does not, which only damaged streams hold, hands the rest of
    // the block to the chain-walking loop below, whose lookups then read the tables.
    if (old_code <= 255) {
        std::uint32_t stretches[4096]; // start << 16 | length, of every code defined so far
        std::uint32_t old_start = 0, old_length = 1;
        while (new_code != w.end_code) {
            std::uint32_t start, length;
            if (new_code <= 255) {
                if (count >= out_limit) {
                    status = kExpandOverflow;
                    return count;
                }
                start = count;
                length = 1;
                out[count++] = std::uint8_t(new_code);
            } else if (new_code <= next_code) {
                const bool defined = new_code < next_code;
                const std::uint32_t from = defined ? stretches[new_code] >> 16 : old_start;
                length = defined ? stretches[new_code] & 0xFFFFu : old_length + 1;
                start = count;
                const std::uint32_t room = out_limit - count;
                if (length <= 16 && room >= 16) {
                    // The source ends where the copy starts at the latest; bytes past the
                    // length are written over by what follows.
                    std::uint8_t chunk[16];
                    std::memcpy(chunk, out + from, 16);
                    std::memcpy(out + count, chunk, 16);
                    if (!defined) out[count + old_length] = out[from];
                    count += length;
                } else {
                    const std::uint32_t copied = std::min(length, room);
                    for (std::uint32_t i = 0; i < copied; ++i) out[count + i] = out[from + i];
                    count += copied;
                    if (copied < length) {
                        status = kExpandOverflow;
                        return count;
                    }
                }
            } else {
                break;
            }
            last = out[start];
            if (next_code <= w.max_code) {
                s.prefix_table[next_code] = old_code;
                s.char_table[next_code] = last;
                stretches[next_code] = old_start << 16 | (old_length + 1);
                ++next_code;
            }
            old_code = new_code;
            old_start = start;
            old_length = length;
            if (!reader.get(new_code)) {
                status = kExpandPastBuffer;
                return count;
            }
        }
    }

    while (new_code != w.end_code) {
        int top;
        if (new_code >= next_code) {
            stack[0] = last;
            top = unwind(s, stack, 1, old_code);
        } else {
            top = unwind(s, stack, 0, new_code);
        }
        if (top < 0) {
            status = kExpandChainTooLong;
            return count;
        }
        last = stack[top];
        for (int p = top; p >= 0; --p) {
            if (count >= out_limit) {
                status = kExpandOverflow;
                return count;
            }
            out[count++] = stack[p];
        }
        if (next_code <= w.max_code) {
            s.prefix_table[next_code] = old_code;
            s.char_table[next_code] = last;
            ++next_code;
        }
        old_code = new_code;
        if (!reader.get(new_code)) {
            status = kExpandPastBuffer;
            return count;
        }
    }
    return count;
}

} // namespace

namespace {

// The coder itself. With known_to_fail, the caller has proved that the limit will stop it:
// it then stops as soon as the dictionary is full, as from there on it would write nothing
// more to the tables and only run on to its certain failure.
long encode(const std::uint8_t* in, std::uint32_t n, std::uint8_t* out, std::uint32_t limit,
            int width, bool known_to_fail) {
    if (n == 0) return -1;
    EngineState& s = state();
    const Width w(width);
    const Dictionary dictionary{s.code_table.get(), s.prefix_table.get(), s.char_table.get(),
                                s.pair_bits.get(), w.shift};
    CodeWriter writer{out, width};
    int next_code = 256;
    std::fill_n(dictionary.code, kTableSize, -1);
    // The pairs added, so that their presence bits can be cleared again at the end.
    std::uint32_t added[kMaxCodes];
    int added_count = 0;
    const auto finish = [&](long result) {
        for (int i = 0; i < added_count; ++i)
            dictionary.present[added[i] >> 6] &= ~(std::uint64_t(1) << (added[i] & 63));
        return result;
    };

    int string = in[0];
    for (std::uint32_t position = 1; position != n; ++position) {
        const std::uint8_t byte = in[position];
        // Most pairs are new; the presence bit spares them the probing, which decides only
        // where a pair is stored, never which codes are written.
        const std::uint32_t key = Dictionary::pair(string, byte);
        if (dictionary.contains(key)) {
            string = dictionary.code[dictionary.find_slot(string, byte)];
            continue;
        }
        if (next_code <= w.max_code) {
            const int slot = dictionary.find_empty_slot(string, byte);
            dictionary.code[slot] = next_code++;
            dictionary.prefix[slot] = string;
            dictionary.character[slot] = byte;
            dictionary.present[key >> 6] |= std::uint64_t(1) << (key & 63);
            added[added_count++] = key;
        } else if (known_to_fail) {
            return finish(-1);
        }
        // The coder's rule fails at equality only, or at the end when fewer than three bytes
        // remain; output never shrinks, so stopping as soon as either is certain is the same.
        if (writer.count + 3 > limit) return finish(-1);
        writer.put(std::uint32_t(string));
        string = byte;
    }
    if (writer.count + 3 > limit) return finish(-1);
    writer.put(std::uint32_t(string));
    writer.put(std::uint32_t(w.end_code));
    writer.put(0);
    return finish(long(writer.count));
}

} // namespace

long lzw_encode(const std::uint8_t* in, std::uint32_t n, std::uint8_t* out, std::uint32_t limit,
                int width) {
    return encode(in, n, out, limit, width, false);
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
    std::uint64_t seen[(1u << 16) / 64] = {};
    std::int64_t repeats = 0;
    unsigned pair = in[0];
    // Once the positions left could not pass the allowance even if all repeated, the
    // answer is known; each repeat found moves that point one position on. Counting
    // without a branch per pair spares the mispredictions of random data.
    const std::int64_t end = length - most_repeats;
    for (std::uint32_t i = 1; i < end + repeats; ++i) {
        pair = (pair << 8 | in[i]) & 0xFFFFu;
        std::uint64_t& word = seen[pair >> 6];
        repeats += std::int64_t((word >> (pair & 63)) & 1u);
        word |= std::uint64_t(1) << (pair & 63);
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
    const long coded = encode(main, n, aux, n, width, lzw_cannot_shrink(main, n, width));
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
