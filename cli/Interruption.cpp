#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

// Every catchable signal whose default ends the process, except those that report a fault of
// the process itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS): after one of
// those no cleanup can be trusted. The real-time signals follow at run time (SIGRTMIN is not
// a constant).
constexpr int kEndingSignals[] = {SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT, SIGXCPU};

// Signals that only interrupt a write: ignored, the write fails and is reported.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

template <class Visit> void ForEachEndingSignal(Visit visit) {
    for (int signal : kEndingSignals) visit(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
}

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
    for (int signal : kIgnoredSignals) std::signal(signal, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    sigemptyset(&action.sa_mask);
    ForEachEndingSignal([&](int signal) { sigaddset(&action.sa_mask, signal); });
    // The run's file calls carry on after the handler; it checks the note between its steps.
    action.sa_flags = SA_RESTART;
    ForEachEndingSignal([&](int signal) {
        struct sigaction earlier {};
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &earlier) == 0 && earlier.sa_handler == SIG_IGN) return;
        ::sigaction(signal, &action, nullptr);
    });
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
