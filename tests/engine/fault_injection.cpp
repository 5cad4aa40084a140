#include "fault_injection.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

namespace fault {
namespace {

// The engine writes on a thread of its own while it reads on the caller's: the plan is shared.
// Writes and syncs are recorded by the one thread that writes, and read once it has ended.
struct Plan {
    std::atomic<bool> armed = false;
    std::atomic<Call> call = Call::Read;
    std::atomic<int> error = 0;
    std::atomic<int> remaining = 0; // calls to let through before the failing one
    std::atomic<bool> recording = false;
    std::vector<std::size_t> writes;
    std::atomic<int> syncs = 0;
};

Plan& plan() {
    static Plan p;
    return p;
}

// True when this call of that function is the one to fail.
bool should_fail(Call call) {
    Plan& p = plan();
    if (!p.armed || p.call != call) return false;
    if (p.remaining.fetch_sub(1) > 0) return false;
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
    if (on) {
        plan().writes.clear();
        plan().syncs = 0;
    }
}

const std::vector<std::size_t>& recorded_writes() {
    return plan().writes;
}

int recorded_syncs() {
    return plan().syncs;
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
    const int result = fault::next<int(int)>("fdatasync")(fd);
    if (fault::plan().recording && result == 0) ++fault::plan().syncs;
    return result;
}
}
