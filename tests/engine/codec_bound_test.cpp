// The test that spares the block coder a hopeless attempt: it may only ever claim failures
// the coder really has, it is exact on blocks built to sit on its border, and skipping the
// rest of an attempt leaves the coder's tables as the whole attempt leaves them.
#include "engine.h"
#include "engine_support.h"
#include "lzw_bound.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace tumbler;
using support::Bytes;

namespace {

class CodecBound : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tumbler::allocate_buffers()); }
    void TearDown() override { tumbler::deallocate_buffers(); }

    // Whether the full coder gives up on the block, as the block codec runs it.
    static bool coder_fails(const Bytes& block, int width) {
        std::vector<std::uint8_t> out(kBufferSize);
        return lzw_encode(block.data(), std::uint32_t(block.size()), out.data(),
                          std::uint32_t(block.size()), width) < 0;
    }
};

// A block whose byte pairs are all new except `repeats` copies of pairs from its start, each
// copy led in by a new pair so that it begins a phrase: the coder then writes exactly one
// code per byte less one per copy, which puts the block right on the test's border.
Bytes block_with_repeats(std::size_t size, std::size_t repeats, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::set<unsigned> pairs;
    const auto fresh = [&](std::uint8_t first, std::uint8_t second) {
        return pairs.insert(unsigned(first) << 8 | second).second;
    };
    Bytes block{std::uint8_t(rng())};
    const std::size_t early = 600; // copies come from pairs stored while the dictionary has room
    const std::size_t spacing = repeats == 0 ? size : (size - early - 2) / repeats;
    std::size_t placed = 0;
    while (block.size() < size) {
        if (placed < repeats && block.size() >= early + placed * spacing &&
            size - block.size() >= 2) {
            const std::size_t from = rng() % (early - 1);
            if (fresh(block.back(), block[from])) {
                block.push_back(block[from]);
                block.push_back(block[from + 1]);
                ++placed;
            }
            continue;
        }
        std::uint8_t next;
        do next = std::uint8_t(rng());
        while (!fresh(block.back(), next));
        block.push_back(next);
    }
    return block;
}

} // namespace

TEST_F(CodecBound, ClaimsOnlyFailuresTheCoderHas) {
    // Random bytes from alphabets of every size, at the block lengths that occur; the small
    // alphabets compress, the large ones do not, and those in between sit near the border.
    int claimed = 0, unclaimed_failures = 0, successes = 0;
    std::uint32_t seed = 0;
    for (const std::size_t size : {1, 2, 3, 4, 10, 100, 1000, 6152, 8000, 10232}) {
        for (const int letters : {2, 8, 24, 48, 64, 80, 96, 128, 192, 256}) {
            for (int width : {10, 11, 12}) {
                Bytes block = support::random_bytes(size, ++seed);
                for (auto& byte : block) byte = std::uint8_t(byte % letters);
                const bool fails = coder_fails(block, width);
                const bool claim = lzw_cannot_shrink(block.data(), std::uint32_t(size), width);
                SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(letters) +
                             " letters, width " + std::to_string(width));
                if (claim) {
                    EXPECT_TRUE(fails);
                }
                claimed += claim;
                unclaimed_failures += fails && !claim;
                successes += !fails;
            }
        }
    }
    // The families reach all three outcomes, so neither side of the test is idle.
    EXPECT_GT(claimed, 0);
    EXPECT_GT(unclaimed_failures, 0);
    EXPECT_GT(successes, 0);
}

TEST_F(CodecBound, IsExactOnBlocksOnItsBorder) {
    for (const std::uint32_t size : {6152u, 8000u, 10232u}) {
        for (int width : {10, 11, 12}) {
            // The most repeated pairs with which the coder still certainly fails.
            const std::size_t border = size - 1 - (8 * (size - 2) + width - 1) / width;
            for (std::size_t repeats = border - 3; repeats <= border + 3; ++repeats) {
                SCOPED_TRACE(std::to_string(size) + " bytes, width " + std::to_string(width) +
                             ", " + std::to_string(repeats) + " repeats");
                const Bytes block = block_with_repeats(size, repeats, std::uint32_t(repeats));
                ASSERT_EQ(block.size(), size);
                const bool claim = lzw_cannot_shrink(block.data(), size, width);
                EXPECT_EQ(claim, repeats <= border);
                EXPECT_EQ(coder_fails(block, width), claim);
            }
        }
    }
}

// Skipping a hopeless attempt is only invisible because the coder writes nothing that a
// later decoding reads: the decoder's tables, which damaged streams can show, are its own.
TEST_F(CodecBound, CompressingLeavesTheDecoderTablesAlone) {
    EngineState& s = state();
    const auto tables = [&s] {
        Bytes all(reinterpret_cast<const std::uint8_t*>(s.prefix_table.get()),
                  reinterpret_cast<const std::uint8_t*>(s.prefix_table.get() + kTableSize));
        all.insert(all.end(), s.char_table.get(), s.char_table.get() + kTableSize);
        return all;
    };
    // Tables as a decoding leaves them.
    const Bytes text = support::text_bytes(10232, 7);
    std::copy(text.begin(), text.end(), s.main_buffer.get());
    const std::uint32_t stored = lzw_compress_block(10232, 12);
    int status = -99;
    ASSERT_EQ(lzw_expand_block(stored, 12, status), 10232u);
    ASSERT_EQ(status, 0);
    const Bytes decoded = tables();

    std::uint32_t seed = 100;
    for (const std::uint32_t size : {3u, 700u, 6152u, 10232u}) {
        for (int width : {10, 11, 12}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, width " + std::to_string(width));
            for (const Bytes& block :
                 {support::random_bytes(size, ++seed), support::text_bytes(size, ++seed)}) {
                std::copy(block.begin(), block.end(), s.main_buffer.get());
                lzw_compress_block(size, width);
                EXPECT_TRUE(tables() == decoded);
            }
        }
    }
}
