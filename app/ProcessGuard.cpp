#include "ProcessGuard.h"

#include <cstdint>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct PageRange {
    void* start;
    std::size_t length;
};

// mlock works on whole pages.
PageRange PagesOf(const void* data, std::size_t size) {
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(pageSize - 1);
    const auto end =
        (reinterpret_cast<std::uintptr_t>(data) + size + pageSize - 1) & ~(pageSize - 1);
    return {reinterpret_cast<void*>(begin), std::size_t(end - begin)};
}

} // namespace

bool HardenProcess() {
    const rlimit noCore{0, 0};
    const bool coreOff = ::setrlimit(RLIMIT_CORE, &noCore) == 0;
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return coreOff && undumpable;
}

bool LockSecretMemory(const void* data, std::size_t size) {
    if (data == nullptr || size == 0) return true;
    const PageRange pages = PagesOf(data, size);
    return ::mlock(pages.start, pages.length) == 0;
}

void UnlockSecretMemory(const void* data, std::size_t size) {
    if (data == nullptr || size == 0) return;
    const PageRange pages = PagesOf(data, size);
    (void)::munlock(pages.start, pages.length);
}
