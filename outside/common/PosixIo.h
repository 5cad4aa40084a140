// PosixIo: reads and writes over POSIX descriptors, and the fill from the system's random source,
// that carry on after an interrupted call or a short transfer: the one set of such loops that every
// library and module uses.
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/random.h>
#include <sys/types.h>
#include <unistd.h>

namespace outside {

// One read, repeated while a signal interrupts it: the byte count (0 at the end), or -1 with
// errno set.
inline ssize_t ReadSome(int fd, void* data, std::size_t length) {
    for (;;) {
        const ssize_t got = ::read(fd, data, length);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Reads until length bytes are in or the input ends: the count read (short only at the end),
// or -1 with errno set.
inline ssize_t ReadFull(int fd, void* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ReadSome(fd, static_cast<char*>(data) + done, length - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Writes all length bytes: 0, or the error number (EIO when the system takes nothing).
inline int WriteAll(int fd, const void* data, std::size_t length) {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t put = ::write(fd, p, length);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return EIO;
        p += put;
        length -= static_cast<std::size_t>(put);
    }
    return 0;
}

// Writes all length bytes at offset without moving the file position: 0 or the error number.
inline int WriteAllAt(int fd, const void* data, std::size_t length, off_t offset) {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t put = ::pwrite(fd, p, length, offset);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return EIO;
        p += put;
        length -= static_cast<std::size_t>(put);
        offset += put;
    }
    return 0;
}

// Fills all length bytes from the system's random source, which may hand over less than asked
// (large requests) or be interrupted: 0, or the error number (EIO when it gives nothing).
inline int FillRandom(void* data, std::size_t length) {
    auto* p = static_cast<unsigned char*>(data);
    while (length > 0) {
        const ssize_t got = ::getrandom(p, length, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;
        p += got;
        length -= static_cast<std::size_t>(got);
    }
    return 0;
}

} // namespace outside
