/*
 * Reads the input through one descriptor with a one-byte look-ahead that tells the end apart from
 * a short read, and writes the output with writev loops that resume after partial writes.
 * RecordWriter copies records into a ring of slots shared under one mutex, and its thread writes
 * and syncs them in order, with put() and run() handing slots over through waiting_. The first
 * counting failure, kept in failure_, stops further writing. The writer holds the OutputFile by
 * reference and must finish first.
 */
#include "fileio.h"

#include "PosixIo.h"
#include "engine.h"
#include "tumbler.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace tumbler {

// Closing first clears look-ahead and flags left from an earlier file; only ENOENT maps to the
// missing-input code.
std::int32_t InputFile::open(const char* path) {
    close();
    fd_ = outside::UniqueFd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd_) return 0;
    return errno == ENOENT ? TUMBLER_ERR_INPUT_MISSING : TUMBLER_ERR_INPUT_OPEN;
}

// A byte read here waits in lookahead_ and is handed out first by read(); a read error returns
// false so the next read() reports -1 instead of the input seeming ended.
bool InputFile::at_end() {
    if (lookahead_ >= 0 || failed_) return false;
    if (ended_) return true;
    std::uint8_t byte;
    const ssize_t got = outside::ReadSome(fd_.get(), &byte, 1);
    if (got == 1) {
        lookahead_ = byte;
        return false;
    }
    if (got == 0) {
        ended_ = true;
        return true;
    }
    failed_ = true;
    return false;
}

// Example: count 4096, room 4097, no look-ahead: 4097 bytes are asked for, byte 4096 becomes
// lookahead_ and the buffer's old byte there is put back, so 4096 is returned and at_end() need
// not read.
long InputFile::read(std::uint8_t* buffer, std::size_t count, std::size_t room) {
    if (failed_) return -1;
    std::size_t total = 0;
    if (lookahead_ >= 0 && count > 0) {
        buffer[total++] = std::uint8_t(lookahead_);
        lookahead_ = -1;
    }
    const bool ahead = room > count && lookahead_ < 0;
    const std::size_t wanted = ahead ? count + 1 : count;
    const std::uint8_t kept = ahead ? buffer[count] : 0;
    while (total < wanted && !ended_) {
        const ssize_t got = outside::ReadSome(fd_.get(), buffer + total, wanted - total);
        if (got == 0) {
            ended_ = true;
            break;
        }
        if (got < 0) {
            failed_ = true;
            // A failure after the bytes asked for is reported by the next read, as it
            // would have been had the look-ahead been read on its own.
            if (total < count) return -1;
            break;
        }
        total += std::size_t(got);
    }
    if (total > count) {
        lookahead_ = buffer[count];
        total = count;
    }
    if (ahead) buffer[count] = kept;
    return long(total);
}

void InputFile::close() {
    fd_.close();
    lookahead_ = -1;
    failed_ = false;
    ended_ = false;
}

// The identity recorded here is what remove() checks later; when fstat fails regular_ stays false,
// so sync() succeeds without syncing and remove() deletes nothing.
bool OutputFile::open(const char* path) {
    close();
    fd_ = outside::UniqueFd(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd_) return false;
    path_ = path;
    written_ = 0;
    struct stat info;
    regular_ = ::fstat(fd_.get(), &info) == 0 && S_ISREG(info.st_mode);
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return true;
}

int OutputFile::write(const void* data, std::size_t count) {
    return write2(data, count, nullptr, 0);
}

int OutputFile::write2(const void* first, std::size_t first_count, const void* second,
                       std::size_t second_count) {
    iovec parts[2] = {{const_cast<void*>(first), first_count},
                      {const_cast<void*>(second), second_count}};
    return write_parts(parts, 2);
}

// Example: parts of 10 and 20 bytes with 15 written: index moves to 1, whose part then starts 5
// bytes in with 15 left. EINTR retries; a writev of 0 counts as EIO.
int OutputFile::write_parts(iovec* parts, int count) {
    int index = 0;
    while (index < count) {
        if (parts[index].iov_len == 0) {
            ++index;
            continue;
        }
        const ssize_t put = ::writev(fd_.get(), parts + index, count - index);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (put == 0) return EIO;
        written_ += std::uint64_t(put);
        std::size_t left = std::size_t(put);
        while (index < count && left >= parts[index].iov_len) left -= parts[index++].iov_len;
        if (index < count) {
            parts[index].iov_base = static_cast<std::uint8_t*>(parts[index].iov_base) + left;
            parts[index].iov_len -= left;
        }
    }
    return 0;
}

bool OutputFile::sync() {
    // Pipes and devices have nothing to force to a disk.
    return !regular_ || ::fdatasync(fd_.get()) == 0;
}

std::uint64_t OutputFile::size() const {
    return written_;
}

void OutputFile::close() {
    fd_.close();
}

// lstat does not follow links, so a symlink, non-regular file or a different file now at the path
// is left alone; clearing regular_ makes a second call do nothing.
void OutputFile::remove() {
    close();
    if (!regular_ || path_.empty()) return;
    struct stat info;
    if (::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == device_ &&
        info.st_ino == inode_)
        ::unlink(path_.c_str());
    regular_ = false;
}

// An expanded block with a bad-block marker on either side; an encrypted record is smaller.
static_assert(RecordWriter::kLargestRecord >= kBufferSize + 2 * 64);
static_assert(RecordWriter::kLargestRecord >= 383 + kMaxStoredLength + 2);

// Without a ring no thread starts, and put() then writes every record on the calling thread.
RecordWriter::RecordWriter(OutputFile& out)
    : out_(out), ring_(new (std::nothrow) std::uint8_t[kSlots * kLargestRecord]) {
    if (!ring_) return;
    // Signals stay with the calling thread: the new one starts with all of them blocked.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        thread_ = std::thread(&RecordWriter::run, this);
    } catch (const std::system_error&) {
        // Records are then written on the calling thread.
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

RecordWriter::~RecordWriter() {
    finish();
    // The copies hold ciphertext or plaintext: nothing of them lingers in freed memory.
    if (ring_) explicit_bzero(ring_.get(), kSlots * kLargestRecord);
}

bool RecordWriter::put(std::initializer_list<Chunk> chunks, OnFailure on_failure) {
    iovec parts[kMostChunks];
    int count = 0;
    std::size_t size = 0;
    for (const Chunk& chunk : chunks) {
        if (count == kMostChunks) break;
        parts[count++] = {const_cast<void*>(chunk.data), chunk.size};
        size += chunk.size;
    }
    std::unique_lock lock(mutex_);
    // A record of more pieces than a writev here takes is refused as a write failure.
    if (chunks.size() > std::size_t(kMostChunks) && failure_ == WriteFailure::None)
        failure_ = WriteFailure::Write;
    // A record too big for a slot also takes this path.
    if (!thread_.joinable() || size > kLargestRecord) {
        // Written here, once the thread (if any) has written everything handed over before.
        filled_.notify_one();
        freed_.wait(lock, [&] { return waiting_ == 0; });
        if (failure_ != WriteFailure::None) return false;
        failure_ = write_record(parts, count, on_failure);
        return failure_ == WriteFailure::None;
    }
    freed_.wait(lock, [&] { return waiting_ < kSlots || failure_ != WriteFailure::None; });
    if (failure_ != WriteFailure::None) return false;
    const std::size_t slot = next_put_;
    lock.unlock();
    // The writer leaves a free slot alone, so it is filled without holding the lock.
    std::uint8_t* bytes = slot_bytes(slot);
    for (const Chunk& chunk : chunks) {
        if (chunk.size > 0) std::memcpy(bytes, chunk.data, chunk.size);
        bytes += chunk.size;
    }
    slots_[slot] = Slot{size, on_failure};
    lock.lock();
    next_put_ = (slot + 1) % kSlots;
    // With 8 slots the fourth waiting record wakes the writer, which drains every waiting record
    // before sleeping; fewer wait for a later wake-up or finish().
    const bool wake = ++waiting_ >= kWakeAt;
    lock.unlock();
    if (wake) filled_.notify_one();
    return true;
}

// Setting finishing_ under the lock lets run() return once waiting_ is 0.
WriteFailure RecordWriter::finish() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        filled_.notify_one();
        thread_.join();
    }
    return failure_;
}

// Ignore discards write and sync errors alike; otherwise a record is synced only once fully
// written.
WriteFailure RecordWriter::write_record(iovec* parts, int count, OnFailure on_failure) {
    const int error = out_.write_parts(parts, count);
    if (on_failure == OnFailure::Ignore) {
        (void)out_.sync();
        return WriteFailure::None;
    }
    if (error != 0) return error == ENOSPC ? WriteFailure::DeviceFull : WriteFailure::Write;
    return out_.sync() ? WriteFailure::None : WriteFailure::Sync;
}

// The lock is dropped during each write so put() can fill other slots; dropped records are still
// counted off so freed_ wakes waiting callers.
void RecordWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        filled_.wait(lock, [&] { return waiting_ > 0 || finishing_; });
        if (waiting_ == 0) return;
        const std::size_t slot = next_write_;
        const Slot record = slots_[slot];
        // After a failure the records still waiting are dropped, as the caller would have
        // stopped before making them.
        const bool write = failure_ == WriteFailure::None;
        lock.unlock();
        iovec part{slot_bytes(slot), record.size};
        const WriteFailure failed =
            write ? write_record(&part, 1, record.on_failure) : WriteFailure::None;
        lock.lock();
        if (failed != WriteFailure::None) failure_ = failed;
        next_write_ = (slot + 1) % kSlots;
        --waiting_;
        freed_.notify_one();
    }
}

std::int32_t open_files(InputFile& in, const char* input_path, OutputFile& out,
                        const char* output_path) {
    if (const std::int32_t opened = in.open(input_path); opened != 0) return opened;
    if (out.open(output_path)) return 0;
    in.close();
    return TUMBLER_ERR_OUTPUT_OPEN;
}

} // namespace tumbler
