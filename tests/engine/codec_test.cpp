// The block codec: exact code streams, a full dictionary, damaged streams and the guard
// against compressed blocks too long to be stored.
#include "engine.h"
#include "engine_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace tumbler;
using support::Bytes;

namespace {

class Codec : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tumbler::allocate_buffers()); }
    void TearDown() override { tumbler::deallocate_buffers(); }

    std::uint8_t* main() { return state().main_buffer.get(); }

    // Compresses data as a block, then expands it again; returns the expanded bytes.
    Bytes round_trip(const Bytes& data, int width, bool expect_compressed) {
        std::copy(data.begin(), data.end(), main());
        const std::uint32_t stored = lzw_compress_block(std::uint32_t(data.size()), width);
        EXPECT_EQ(state().compressed, expect_compressed ? 1 : 0);
        if (!state().compressed) return Bytes(main(), main() + stored);
        EXPECT_LT(stored, data.size());
        int status = -99;
        const std::uint32_t length = lzw_expand_block(stored, width, status);
        EXPECT_EQ(status, 0);
        return Bytes(main(), main() + length);
    }

    // The codes of a stream as the coder wrote them (before the rotation by a third).
    static std::vector<int> codes_of(const Bytes& stream, int width) {
        std::vector<int> codes;
        for (std::size_t bit = 0; bit + std::size_t(width) <= stream.size() * 8;
             bit += std::size_t(width)) {
            int code = 0;
            for (int k = 0; k < width; ++k)
                code = code << 1 | ((stream[(bit + k) / 8] >> (7 - (bit + k) % 8)) & 1);
            codes.push_back(code);
        }
        return codes;
    }
};

} // namespace

TEST_F(Codec, OneByteIsThreeCodesTheByteTheEndCodeAndZero) {
    const std::uint8_t byte = 0x41;
    std::uint8_t out[16] = {};
    // 0x041, 0x3FF, 0x000 in 10 bits; the last six bits are never written.
    ASSERT_EQ(lzw_encode(&byte, 1, out, 100, 10), 3);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x10, 0x7F, 0xF0}));
    // 0x041, 0xFFF, 0x000 in 12 bits.
    ASSERT_EQ(lzw_encode(&byte, 1, out, 100, 12), 4);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x04, 0x1F, 0xFF, 0x00}));
    // As a block the three codes do not fit in one byte: it is stored as it is.
    main()[0] = byte;
    EXPECT_EQ(lzw_compress_block(1, 11), 1u);
    EXPECT_EQ(state().compressed, 0);
    EXPECT_EQ(main()[0], byte);
}

TEST_F(Codec, RoundTripsEveryWidthAndGoesOnWithAFullDictionary) {
    // Random letters from a small alphabet: many distinct strings, yet still compressible,
    // so even the 12-bit dictionary fills before the block ends.
    Bytes letters = support::random_bytes(10232, 1);
    for (auto& byte : letters) byte = std::uint8_t('a' + byte % 16);
    for (int width : {10, 11, 12}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(round_trip(letters, width, true), letters);
        // The dictionary filled to its top (the last few codes assigned need not be used
        // again), and the end code 2^w - 1 comes only at the end of the stream.
        Bytes stream(kBufferSize);
        const long length = lzw_encode(letters.data(), std::uint32_t(letters.size()), stream.data(),
                                       std::uint32_t(letters.size()), width);
        ASSERT_GT(length, 0);
        stream.resize(std::size_t(length));
        const std::vector<int> codes = codes_of(stream, width);
        const int end_code = (1 << width) - 1;
        const auto end = std::find(codes.begin(), codes.end(), end_code);
        ASSERT_NE(end, codes.end());
        EXPECT_LE(codes.end() - end, 3); // the end code, the closing 0 and unwritten bits
        const int highest = *std::max_element(codes.begin(), end);
        EXPECT_LT(highest, end_code);
        EXPECT_GE(highest, end_code - 4);
    }
    const Bytes text = support::text_bytes(6152, 3);
    for (int width : {10, 11, 12}) EXPECT_EQ(round_trip(text, width, true), text);
}

TEST_F(Codec, IncompressibleBlocksAreStoredPlain) {
    const Bytes noise = support::random_bytes(8000, 11);
    for (int width : {10, 11, 12}) EXPECT_EQ(round_trip(noise, width, false), noise);
}

TEST_F(Codec, ABlockWhoseStreamWouldOutgrowTheStoredLengthIsStoredPlain) {
    // A full-size block may code to one or two bytes more than itself; such a record could
    // never be decrypted, so it must be stored plain instead. Search for such a block.
    // Text followed by noise codes to about its own length; move the border until the stream
    // is one or two bytes longer than the block and still passes the coder's own limits.
    const Bytes text = support::text_bytes(10232, 5);
    const Bytes noise = support::random_bytes(10232, 6);
    auto block_with_text = [&](std::size_t border) {
        Bytes block(noise);
        std::copy(text.begin(), text.begin() + long(border), block.begin());
        return block;
    };
    std::vector<std::uint8_t> out(kBufferSize);
    auto unlimited_length = [&](std::size_t border) {
        const Bytes block = block_with_text(border);
        return lzw_encode(block.data(), 10232, out.data(), kBufferSize, 12);
    };
    std::size_t low = 0, high = 10232; // unlimited_length falls as the border moves up
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (unlimited_length(middle) > 10233 ? low : high) = middle;
    }
    Bytes block;
    long coded = -1;
    for (std::size_t border = low > 300 ? low - 300 : 0; border < low + 300 && coded <= 10232;
         ++border) {
        block = block_with_text(border);
        coded = lzw_encode(block.data(), 10232, out.data(), 10232, 12);
    }
    ASSERT_GT(coded, 10232) << "no over-long stream found";
    std::copy(block.begin(), block.end(), main());
    EXPECT_EQ(lzw_compress_block(10232, 12), 10232u);
    EXPECT_EQ(state().compressed, 0);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), main()));
}

TEST_F(Codec, DamagedStreamsFailCleanlyInsideTheirBuffers) {
    struct Case {
        const char* what;
        Bytes stream;
        std::uint32_t length;
    };
    Bytes full(kBufferSize, 0x00);
    Bytes literals; // ten-bit literal codes with no end code: the reader must stop at the end
    for (int i = 0; i < int(kBufferSize); ++i)
        literals.push_back(std::uint8_t(i % 3 == 0 ? 0x01 : 0x10));
    const Case cases[] = {
        {"all zero, no end code", full, 10232},
        {"literal codes filling the whole buffer", literals, 10232},
        {"random", support::random_bytes(kBufferSize, 5), 10232},
    };
    for (const Case& c : cases) {
        for (int width : {10, 11, 12}) {
            SCOPED_TRACE(std::string(c.what) + " width " + std::to_string(width));
            std::copy(c.stream.begin(), c.stream.end(), main());
            int status = 0;
            const std::uint32_t length = lzw_expand_block(c.length, width, status);
            EXPECT_LE(length, kBufferSize);
            EXPECT_NE(status, 0);
        }
    }
}
