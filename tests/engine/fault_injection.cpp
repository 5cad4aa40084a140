#include "fault_injection.h"

#include <cerrno>
#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

namespace fault {
namespace {

struct Plan {
    bool armed = false;
    Call call = Call::Read;
    int error = 0;
    int remaining = 0; // calls to let through before the failing one
    bool recording = false;
    std::vector<std::size_t> writes;
};

Plan& plan() {
    static Plan p;
    return p;
}

// True when this call of that function is the one to fail.
bool should_fail(Call call) {
    Plan& p = plan();
    if (!p.armed || p.call != call) return false;
    if (p.remaining-- > 0) return false;
    p.armed = false;
    errno = p.error;
    return true;
}

template <class Fn> Fn* next(const char* name) {
    static Fn* real = reinterpret_cast<Fn*>(dlsym(RTLD_NEXT, name));
    return real;
}

} // namespace

void arm(Call call, int error, int skip) {
    plan().armed = true;
    plan().call = call;
    plan().error = error;
    plan().remaining = skip;
}

void disarm() {
    plan().armed = false;
}

void record_writes(bool on) {
    plan().recording = on;
    if (on) plan().writes.clear();
}

const std::vector<std::size_t>& recorded_writes() {
    return plan().writes;
}

} // namespace fault

extern "C" {

// Default visibility: libraries loaded by name must find these before the C library's.
#define INTERPOSED __attribute__((visibility("default")))

INTERPOSED ssize_t read(int fd, void* buffer, size_t count) {
    if (fault::should_fail(fault::Call::Read)) return -1;
    return fault::next<ssize_t(int, void*, size_t)>("read")(fd, buffer, count);
}

INTERPOSED ssize_t writev(int fd, const struct iovec* parts, int count) {
    if (fault::should_fail(fault::Call::Writev)) return -1;
    const ssize_t written =
        fault::next<ssize_t(int, const iovec*, int)>("writev")(fd, parts, count);
    if (fault::plan().recording && written > 0)
        fault::plan().writes.push_back(std::size_t(written));
    return written;
}

INTERPOSED int fdatasync(int fd) {
    if (fault::should_fail(fault::Call::Fdatasync)) return -1;
    return fault::next<int(int)>("fdatasync")(fd);
}
}
