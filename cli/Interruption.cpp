#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Shared with the handler: lock-free atomics only.
std::atomic<int> g_signal{0};
std::atomic<bool> g_deferring{false};
std::atomic<bool> g_restoreTerminal{false};
int g_terminalFd = -1;
termios g_terminalSettings{};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterruption(int signal) {
    if (g_deferring.load()) {
        int none = 0;
        g_signal.compare_exchange_strong(none, signal);
        return;
    }
    // Only async-signal-safe calls from here on.
    if (g_restoreTerminal.load()) ::tcsetattr(g_terminalFd, TCSANOW, &g_terminalSettings);
    ::_exit(InterruptedExitStatus(signal));
}

} // namespace

void InstallInterruptionHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    // The run's file calls carry on after the handler; it checks the note between its steps.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        struct sigaction earlier {};
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &earlier) == 0 && earlier.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int InterruptingSignal() {
    return g_signal.load();
}

int InterruptedExitStatus(int signal) {
    return 128 + signal;
}

DeferredInterruption::DeferredInterruption() {
    g_signal.store(0);
    g_deferring.store(true);
}

DeferredInterruption::~DeferredInterruption() {
    g_deferring.store(false);
}

TerminalRestoredOnSignal::TerminalRestoredOnSignal(int fd, const termios& settings) {
    g_terminalFd = fd;
    g_terminalSettings = settings;
    g_restoreTerminal.store(true);
}

TerminalRestoredOnSignal::~TerminalRestoredOnSignal() {
    g_restoreTerminal.store(false);
}
