// fileio.h: the engine's file handling: whole reads and writes over POSIX descriptors, an
// output file that can only ever remove the regular file this call itself created or truncated,
// and a writer thread that puts records into that file and forces each to the disk.
#pragma once

#include "UniqueFd.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <sys/uio.h>
#include <thread>

namespace tumbler {

class InputFile {
  public:
    InputFile() = default;
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // 0, or TUMBLER_ERR_INPUT_MISSING or TUMBLER_ERR_INPUT_OPEN.
    std::int32_t open(const char* path);
    // True at the end of the input. Looks one byte ahead; a read error here is kept for
    // the next read to report.
    bool at_end();
    // Reads up to count bytes (fewer only at the end); -1 on a read error. When the buffer
    // holds room bytes and room > count, the same read call also fetches the byte after
    // them as the look-ahead, so that at_end() need not read; the buffer's byte at count is
    // left as it was.
    long read(std::uint8_t* buffer, std::size_t count, std::size_t room = 0);
    void close();

  private:
    outside::UniqueFd fd_;
    int lookahead_ = -1; // a byte read ahead, not yet handed out
    bool failed_ = false;
    bool ended_ = false; // a read found the end
};

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile() { close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates the file; false when that fails.
    bool open(const char* path);
    // Writes everything; returns 0 or the errno of the failure.
    int write(const void* data, std::size_t count);
    int write2(const void* first, std::size_t first_count, const void* second,
               std::size_t second_count);
    // Writes the parts in order with as few writev calls as the system allows (one when it
    // takes everything); advances parts past what was written.
    int write_parts(iovec* parts, int count);
    // Forces written data to the disk (regular files only); false on failure.
    bool sync();
    // Length of what was written so far.
    std::uint64_t size() const;
    void close();
    // Removes the file if the path still names the regular file this object created or
    // truncated; never a device, folder or a file put there since.
    void remove();
    const std::string& path() const { return path_; }

  private:
    outside::UniqueFd fd_;
    std::string path_;
    bool regular_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::uint64_t written_ = 0;
};

// The first failure of a record that counts, as writing on the calling thread would have met it.
enum class WriteFailure {
    None,
    DeviceFull, // writing found no space left
    Write,      // writing failed otherwise
    Sync,       // forcing the written record to the disk failed
};

// Whether a record's failure stops the writing (and is reported) or is passed over.
enum class OnFailure { Stop, Ignore };

// One piece of a record: bytes the caller owns until put() returns.
struct Chunk {
    const void* data;
    std::size_t size;
};

// Writes the records the calling thread hands over into out on a thread of its own, each with
// one writev and then forced to the disk, so that the cipher's work hides the waiting for the
// disk. The file gets the records complete and in order; after a record that counts fails,
// nothing more is written. A few records wait in a ring of copies, and handing one over waits
// while the ring is full. Where no thread can be started, records are written on the calling
// thread. The thread ends in finish() at the latest (the destructor calls it): none outlives
// the engine call that made it.
class RecordWriter {
  public:
    explicit RecordWriter(OutputFile& out);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Hands over the chunks (at most kMostChunks), in order, as one record. False when
    // an earlier record that counts has failed, or this one did on the calling thread: the
    // record is then dropped and the caller should stop and call finish().
    bool put(std::initializer_list<Chunk> chunks, OnFailure on_failure = OnFailure::Stop);
    // Waits until every record handed over has been written and forced to the disk (or dropped
    // after a failure), ends the thread and returns the first failure of a record that counts.
    // Calling it again returns the same.
    WriteFailure finish();

    // The largest record: an expanded block between the two bad-block markers.
    static constexpr std::size_t kLargestRecord = 20480 + 256;
    static constexpr int kMostChunks = 4;

  private:
    struct Slot {
        std::size_t size = 0;
        OnFailure on_failure = OnFailure::Stop;
    };
    // The writer is woken once half the ring waits, so that on a fast disk (or none) it
    // writes several records per waking instead of costing a switch per record.
    static constexpr std::size_t kSlots = 8;
    static constexpr std::size_t kWakeAt = kSlots / 2;

    WriteFailure write_record(iovec* parts, int count, OnFailure on_failure);
    void run();
    std::uint8_t* slot_bytes(std::size_t slot) { return ring_.get() + slot * kLargestRecord; }

    OutputFile& out_;
    std::unique_ptr<std::uint8_t[]> ring_; // kSlots records of kLargestRecord bytes
    Slot slots_[kSlots];
    std::mutex mutex_;
    std::condition_variable filled_; // a record waits, or finish() was called
    std::condition_variable freed_;  // a slot is free again
    std::size_t next_put_ = 0;       // slot the next record goes into
    std::size_t next_write_ = 0;     // slot the writer takes next
    std::size_t waiting_ = 0;        // records handed over, not yet written
    bool finishing_ = false;
    WriteFailure failure_ = WriteFailure::None;
    std::thread thread_;
};

// Opens the input, then creates or truncates the output (closing the input when that fails):
// 0, or TUMBLER_ERR_INPUT_MISSING / _INPUT_OPEN for the input and _OUTPUT_OPEN for the output.
std::int32_t open_files(InputFile& in, const char* input_path, OutputFile& out,
                        const char* output_path);

} // namespace tumbler
