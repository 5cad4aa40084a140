#include "fileio.h"

#include "PosixIo.h"
#include "tumbler.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tumbler {

std::int32_t InputFile::open(const char* path) {
    close();
    fd_ = outside::UniqueFd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd_) return 0;
    return errno == ENOENT ? TUMBLER_ERR_INPUT_MISSING : TUMBLER_ERR_INPUT_OPEN;
}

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
    int index = 0;
    while (index < 2) {
        if (parts[index].iov_len == 0) {
            ++index;
            continue;
        }
        const ssize_t put = ::writev(fd_.get(), parts + index, 2 - index);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (put == 0) return EIO;
        written_ += std::uint64_t(put);
        std::size_t left = std::size_t(put);
        while (index < 2 && left >= parts[index].iov_len) left -= parts[index++].iov_len;
        if (index < 2) {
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

void OutputFile::remove() {
    close();
    if (!regular_ || path_.empty()) return;
    struct stat info;
    if (::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == device_ &&
        info.st_ino == inode_)
        ::unlink(path_.c_str());
    regular_ = false;
}

std::int32_t open_files(InputFile& in, const char* input_path, OutputFile& out,
                        const char* output_path) {
    if (const std::int32_t opened = in.open(input_path); opened != 0) return opened;
    if (out.open(output_path)) return 0;
    in.close();
    return TUMBLER_ERR_OUTPUT_OPEN;
}

} // namespace tumbler
