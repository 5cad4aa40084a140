/*
 * Makes the process undumpable and free of core files, and passes key and plaintext page locking
 * to LockedPages.
 */
#include "ProcessGuard.h"

#include "LockedPages.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

bool HardenProcess() {
    const rlimit noCore{0, 0};
    // Both settings are tried even when the first fails, so the process can still become
    // undumpable.
    const bool coreOff = ::setrlimit(RLIMIT_CORE, &noCore) == 0;
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return coreOff && undumpable;
}

bool LockSecretMemory(const void* data, std::size_t size) {
    return outside::LockPages(data, size);
}

void UnlockSecretMemory(const void* data, std::size_t size) {
    outside::UnlockPages(data, size);
}
