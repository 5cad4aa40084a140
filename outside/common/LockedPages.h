// LockedPages: keeps the pages under secret bytes out of swap. mlock works on whole pages, so
// a range is widened to the pages it touches; a locked-memory limit may refuse, and callers
// then go on unlocked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace outside {

struct PageRange {
    void* start;
    std::size_t length;
};

inline PageRange PagesOf(const void* data, std::size_t size) {
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(pageSize - 1);
    const auto end =
        (reinterpret_cast<std::uintptr_t>(data) + size + pageSize - 1) & ~(pageSize - 1);
    return {reinterpret_cast<void*>(begin), std::size_t(end - begin)};
}

// True when every page under the range is now locked.
inline bool LockPages(const void* data, std::size_t size) {
    if (data == nullptr || size == 0) return true;
    const PageRange pages = PagesOf(data, size);
    return ::mlock(pages.start, pages.length) == 0;
}

// Unlocks every page under the range, including bytes of others that share its pages.
inline void UnlockPages(const void* data, std::size_t size) {
    if (data == nullptr || size == 0) return;
    const PageRange pages = PagesOf(data, size);
    (void)::munlock(pages.start, pages.length);
}

} // namespace outside
