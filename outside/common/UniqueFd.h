// UniqueFd: A file descriptor that closes itself: the one RAII descriptor owner of every library
// and module.
#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace outside {

class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
    ~UniqueFd() { close(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives up ownership without closing.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes now; returns the error number of a failed close, 0 otherwise (also when there
    // was nothing to close). A failed close can be the first report of a full disk.
    int close() noexcept {
        if (fd_ < 0) return 0;
        // POSIX leaves the descriptor closed even when close reports EINTR: never retry.
        return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

} // namespace outside
