#include "secret/ProcessGuard.h"

#include "LockedPages.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

bool HardenProcess() {
    const rlimit noCore{0, 0};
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

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Shared with the handler: a lock-free atomic and descriptors set before it is installed.
std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
int g_quitPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int signal) {
    const int savedErrno = errno;
    int none = 0;
    g_quitSignal.compare_exchange_strong(none, signal);
    const char byte = 1;
    // A full pipe already holds a wake-up; only async-signal-safe calls here.
    (void)!::write(g_quitPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

int InstallQuitSignalHandlers() {
    if (g_quitPipe[0] < 0 && ::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted file calls carry on; the operation looks at the note between its steps.
    action.sa_flags = SA_RESTART;
    for (int signal : kQuitSignals) {
        struct sigaction earlier {};
        if (::sigaction(signal, nullptr, &earlier) == 0 && earlier.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
    return g_quitPipe[0];
}

int QuitSignal() {
    return g_quitSignal.load();
}

void DrainQuitSignalPipe() {
    char bytes[64];
    while (g_quitPipe[0] >= 0 && ::read(g_quitPipe[0], bytes, sizeof bytes) > 0) {
    }
}
