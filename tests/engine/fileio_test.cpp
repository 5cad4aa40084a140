// Reading blocks with the byte after them fetched in the same call: the bytes handed out,
// the end found without another read, and the caller's buffer past the block untouched
// (its leftovers can be read later by the decoder of a damaged stream).
#include "engine_support.h"
#include "fault_injection.h"
#include "fileio.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tumbler;
using support::Bytes;

TEST(InputFileReadAhead, HandsOutTheSameBytesAndKeepsTheBufferPastTheBlock) {
    support::TempDir dir;
    const Bytes data = support::random_bytes(1000, 3);
    support::write_file(dir.path("in"), data);
    for (const std::size_t block : {1u, 7u, 333u, 999u, 1000u, 1001u}) {
        SCOPED_TRACE(block);
        InputFile in;
        ASSERT_EQ(in.open(dir.path("in").c_str()), 0);
        Bytes back;
        std::vector<std::uint8_t> buffer(block + 8, 0xEE);
        while (!in.at_end()) {
            const long got = in.read(buffer.data(), block, buffer.size());
            ASSERT_GE(got, 0);
            back.insert(back.end(), buffer.begin(), buffer.begin() + got);
            EXPECT_EQ(buffer[block], 0xEE);
        }
        EXPECT_EQ(back, data);
        EXPECT_TRUE(in.at_end());
    }
}

TEST(InputFileReadAhead, AFailureOnTheByteAfterTheBlockIsReportedByTheNextRead) {
    // A pipe hands out the block in one call; the call for the byte after it fails.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::uint8_t block[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(::write(ends[1], block, sizeof block), 10);
    InputFile in;
    ASSERT_EQ(in.open(("/dev/fd/" + std::to_string(ends[0])).c_str()), 0);
    std::uint8_t buffer[64] = {};
    {
        fault::Armed armed(fault::Call::Read, EIO, 1);
        ASSERT_EQ(in.read(buffer, 10, sizeof buffer), 10);
    }
    EXPECT_TRUE(std::equal(block, block + 10, buffer));
    EXPECT_FALSE(in.at_end());
    EXPECT_EQ(in.read(buffer, 10, sizeof buffer), -1);
    in.close();
    ::close(ends[0]);
    ::close(ends[1]);
}
