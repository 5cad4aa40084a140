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

namespace {

// Records of 1 to 3 pieces and of varying sizes, up to the largest the engine writes.
struct Records {
    std::vector<Bytes> records;
    explicit Records(std::size_t count) {
        for (std::size_t r = 0; r < count; ++r) {
            const std::size_t size = r % 7 == 3 ? RecordWriter::kLargestRecord : 1 + r * 97 % 4000;
            records.push_back(support::random_bytes(size, std::uint32_t(r)));
        }
    }
    // Hands record r over in up to three pieces.
    bool put(RecordWriter& writer, std::size_t r, OnFailure on_failure = OnFailure::Stop) const {
        const Bytes& b = records[r];
        const std::size_t third = b.size() / 3;
        switch (r % 3) {
        case 0:
            return writer.put({{b.data(), b.size()}}, on_failure);
        case 1:
            return writer.put({{b.data(), third}, {b.data() + third, b.size() - third}},
                              on_failure);
        default:
            return writer.put({{b.data(), third},
                               {b.data() + third, third},
                               {b.data() + 2 * third, b.size() - 2 * third}},
                              on_failure);
        }
    }
    // The bytes of the records whose indexes pass keep, in order.
    template <class Keep> Bytes joined(Keep keep) const {
        Bytes all;
        for (std::size_t r = 0; r < records.size(); ++r)
            if (keep(r)) all.insert(all.end(), records[r].begin(), records[r].end());
        return all;
    }
};

} // namespace

TEST(RecordWriter, RecordsReachTheFileCompleteAndInOrderWithOneWritevAndOneSyncEach) {
    support::TempDir dir;
    const Records records(40); // many more than the ring holds
    OutputFile out;
    ASSERT_TRUE(out.open(dir.path("out").c_str()));
    fault::record_writes(true);
    {
        RecordWriter writer(out);
        for (std::size_t r = 0; r < records.records.size(); ++r)
            ASSERT_TRUE(records.put(writer, r));
        EXPECT_EQ(writer.finish(), WriteFailure::None);
        EXPECT_EQ(writer.finish(), WriteFailure::None);
    }
    fault::record_writes(false);
    out.close();
    EXPECT_EQ(support::read_file(dir.path("out")),
              records.joined([](std::size_t) { return true; }));
    std::vector<std::size_t> sizes;
    for (const Bytes& r : records.records) sizes.push_back(r.size());
    EXPECT_EQ(fault::recorded_writes(), sizes);
    EXPECT_EQ(fault::recorded_syncs(), int(records.records.size()));
}

TEST(RecordWriter, AFailedRecordStopsTheWritingAndIsReportedAsTheCallingThreadWouldMeetIt) {
    struct Case {
        const char* what;
        fault::Call call;
        int error;
        WriteFailure expected;
        std::size_t records_kept; // the sixth record fails
    };
    const Case cases[] = {
        {"device full", fault::Call::Writev, ENOSPC, WriteFailure::DeviceFull, 5},
        {"write error", fault::Call::Writev, EIO, WriteFailure::Write, 5},
        {"file too large", fault::Call::Writev, EFBIG, WriteFailure::Write, 5},
        {"forcing to disk fails", fault::Call::Fdatasync, EIO, WriteFailure::Sync, 6},
    };
    const Records records(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir dir;
        OutputFile out;
        ASSERT_TRUE(out.open(dir.path("out").c_str()));
        std::vector<bool> accepted;
        WriteFailure failure;
        {
            fault::Armed armed(c.call, c.error, 5);
            RecordWriter writer(out);
            for (std::size_t r = 0; r < records.records.size(); ++r)
                accepted.push_back(records.put(writer, r));
            failure = writer.finish();
        }
        out.close();
        EXPECT_EQ(failure, c.expected);
        EXPECT_EQ(support::read_file(dir.path("out")),
                  records.joined([&](std::size_t r) { return r < c.records_kept; }));
        // Handing over waits only for a free slot, and the writer is woken only once half the
        // ring waits, so up to about a ring of records after the failed one may still be taken
        // (and dropped); from then on every record is refused.
        for (std::size_t r = 0; r < accepted.size(); ++r) {
            if (r <= 5) {
                EXPECT_TRUE(accepted[r]) << r;
            }
            if (r >= 24) {
                EXPECT_FALSE(accepted[r]) << r;
            }
        }
    }
}

TEST(RecordWriter, FailuresOfRecordsThatDoNotCountArePassedOver) {
    support::TempDir dir;
    const Records records(12);
    OutputFile out;
    ASSERT_TRUE(out.open(dir.path("out").c_str()));
    {
        fault::Armed armed(fault::Call::Writev, ENOSPC, 4);
        RecordWriter writer(out);
        for (std::size_t r = 0; r < records.records.size(); ++r)
            EXPECT_TRUE(records.put(writer, r, r == 4 ? OnFailure::Ignore : OnFailure::Stop));
        EXPECT_EQ(writer.finish(), WriteFailure::None);
    }
    out.close();
    EXPECT_EQ(support::read_file(dir.path("out")),
              records.joined([](std::size_t r) { return r != 4; }));
}
