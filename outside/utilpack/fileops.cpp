#include "fileops.h"

#include "PosixIo.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace utilpack {
namespace {

constexpr std::size_t kChunk = 1 << 16;

// The length to overwrite: the file's, or up to the end of its last cluster.
off_t OverwriteLength(off_t size, std::int32_t align, std::int32_t cluster) {
    if (align != 1 || cluster <= 0 || size == 0) return size;
    const off_t remainder = size % cluster;
    if (remainder == 0) return size;
    const off_t slack = cluster - remainder;
    if (size > std::numeric_limits<off_t>::max() - slack) return size;
    return size + slack;
}

// One chunk of random bytes, written over the whole length: what counts is that the old
// content is gone, and fresh bytes for every chunk took longer than the writing itself.
bool WriteRandom(int fd, off_t length) {
    const auto size = static_cast<std::size_t>(std::min<off_t>(length, kChunk));
    std::vector<unsigned char> chunk(size);
    if (outside::FillRandom(chunk.data(), size) != 0) return false;
    for (off_t offset = 0; offset < length;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(length - offset, kChunk));
        if (outside::WriteAllAt(fd, chunk.data(), n, offset) != 0) return false;
        offset += static_cast<off_t>(n);
    }
    return true;
}

} // namespace

OverwriteStatus OverwriteFile(const char* path, std::int32_t passes, std::int32_t align,
                              std::int32_t cluster) {
    if (path == nullptr || *path == '\0' || passes < 1) return kOverwriteBadArgument;

    // Open without following a link; O_NONBLOCK keeps a FIFO from stalling the open.
    outside::UniqueFd fd(::open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) return errno == ENXIO ? kOverwriteNotRegular : kOverwriteCannotOpen;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return kOverwriteCannotOpen;
    if (!S_ISREG(info.st_mode)) return kOverwriteNotRegular;

    // One pass of random bytes over the content (and the last cluster's slack).
    const off_t size = info.st_size;
    const off_t length = OverwriteLength(size, align, cluster);
    bool written = WriteRandom(fd.get(), length);
    if (written && ::fsync(fd.get()) != 0) return kOverwriteSyncError;

    // Writing the slack grew the file: give it back its length, even after a failure.
    if (length > size) {
        if (::ftruncate(fd.get(), size) != 0) written = false;
        if (written && ::fsync(fd.get()) != 0) return kOverwriteSyncError;
    }
    return written ? kOverwriteOk : kOverwriteWriteError;
}

bool NewFileCreatable(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    const std::string name(path);
    // A name ending in '/' can only ever be a folder.
    if (name.back() == '/') return false;

    // Nothing of that name may exist, not even a dangling link.
    struct stat info {};
    if (::lstat(path, &info) == 0 || errno != ENOENT) return false;

    // The folder that would hold it exists and lets this process add a name.
    const auto slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : name.substr(0, slash);
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace utilpack
