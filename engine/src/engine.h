// engine.h: internal interface of the Tumbler engine: the process-wide state and the routines that
// encryption and decryption share. Notation in comments: A = lcg_byte(), B = pm_byte(),
// F = filler_rand(); every draw is part of the cipher and happens in the order written.
#pragma once

#include "draw_stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tumbler {

constexpr std::size_t kBufferSize = 20480; // block buffers; also the largest expanded block
constexpr std::uint32_t kMaxStoredLength = 10232;
constexpr std::uint32_t kDummyMarker = 32734; // stored length that marks a decoy record
constexpr int kTableSize = 5003;              // entries of the decoder's tables
constexpr int kMaxSubBlock = 400;
// The encoder's own dictionary: 16384 slots for at most 3839 codes keeps probes rare.
constexpr int kEncoderSlotBits = 14;
constexpr std::uint32_t kEncoderSlots = 1u << kEncoderSlotBits;
constexpr std::size_t kEncoderCodes = kBufferSize + 3; // data codes, then the closing three
constexpr std::size_t kPairMarks = 1u << 16;           // one per byte pair

// Expansion statuses of lzw_expand_block; any nonzero one makes the block bad.
enum ExpandStatus : int {
    kExpandOk = 0,
    kExpandOverflow = -1, // output would pass kBufferSize bytes
    kExpandChainTooLong = -2,
    kExpandEmpty = -3,
    kExpandPastBuffer = -4, // a damaged stream ran off the end of its buffer
};

struct EngineState {
    // Key schedule.
    std::uint8_t key[64] = {};
    std::int32_t dummy = 0;
    std::int32_t direction = 0;
    Draws draws;
    std::uint8_t digest_pool[80] = {};
    std::int32_t block_index = 0;
    std::int32_t subblock_counter = 0;
    std::uint32_t subblock_length = 0; // L, 200..400
    std::uint8_t subblock_key[kMaxSubBlock] = {};
    std::uint8_t previous[kMaxSubBlock] = {};
    std::uint8_t interleave[2 * kMaxSubBlock] = {};
    std::uint32_t permutation[kMaxSubBlock - 1] = {};

    // Buffers from allocate_buffers.
    bool allocated = false;
    std::unique_ptr<std::uint8_t[]> main_buffer;
    std::unique_ptr<std::uint8_t[]> aux_buffer;
    std::unique_ptr<std::uint8_t[]> mask_buffer;
    // The decoder's dictionary, by code; kept from block to block, which damaged streams
    // can show.
    std::unique_ptr<std::int32_t[]> prefix_table;
    std::unique_ptr<std::uint8_t[]> char_table;
    std::unique_ptr<std::uint32_t[]> encoder_slots;
    std::unique_ptr<std::uint16_t[]> encoder_codes; // the codes of an attempt, before packing
    // Where the hopeless-attempt test last saw each byte pair.
    std::unique_ptr<std::uint16_t[]> pair_marks;
    std::uint16_t pair_mark = 0;

    // The block in hand.
    std::uint32_t n = 0;
    std::uint32_t rotation = 0;
    int code_width = 10;
    int compressed = 0;
};

// The engine's one process-wide state.
EngineState& state();

// Filler generator F, one state per thread (1 before the first seeding).
void filler_seed(std::uint32_t value);
std::uint32_t filler_rand();

// Key schedule and keyed routines.
std::int32_t operation_initialization(const void* key, std::int32_t direction,
                                      std::int32_t seed_value, std::int32_t dummy);
void block_key_setup();
void rekey_subblock();
void shuffle_subblock(std::uint8_t* data, std::uint32_t n);
void unshuffle_subblock(std::uint8_t* data, std::uint32_t n);

// Block codec over the main buffer (auxiliary buffer as scratch).
std::uint32_t lzw_compress_block(std::uint32_t n, int width);
std::uint32_t lzw_expand_block(std::uint32_t n, int width, int& status);
// The plain coder, for tests: encodes n bytes of in into out (output limit as for a block);
// returns the output length, or -1 when the limit stops it.
long lzw_encode(const std::uint8_t* in, std::uint32_t n, std::uint8_t* out, std::uint32_t limit,
                int width);

// Buffers, file functions (results: the TUMBLER_ codes of tumbler.h) and the key test.
bool allocate_buffers();
void deallocate_buffers();
std::int32_t encrypt_file(const char* input_path, const char* output_path);
std::int32_t decrypt_file(const char* input_path, const char* output_path);
bool key_is_text(const std::uint8_t* bytes, std::int32_t length);

} // namespace tumbler
