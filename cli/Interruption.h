// Interruption: the signals whose default would end the tool (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM and the rest of their kind). Outside a pipeline run there is nothing
// to clean up, so the tool ends at once (with the terminal as it was, should the key prompt have
// changed it). During a run the signal is only noted; the run asks InterruptingSignal() between
// its steps, stops before its output is committed, and the tool ends with 128 + the signal.
// SIGPIPE and SIGXFSZ are ignored instead: the write they would interrupt fails (EPIPE, EFBIG),
// and the tool reports it as an output failure once it has cleaned up.
#pragma once

#include <termios.h>

// Installs the handlers; call once, early in main.
void InstallInterruptionHandlers();

// The signal that asked the tool to stop during the current run, or 0.
int InterruptingSignal();

// The exit status of a run stopped by signal: 128 + its number (130 for SIGINT, 143 for SIGTERM).
int InterruptedExitStatus(int signal);

// While it lives, a signal is noted rather than ending the tool.
class DeferredInterruption {
  public:
    DeferredInterruption();
    ~DeferredInterruption();
    DeferredInterruption(const DeferredInterruption&) = delete;
    DeferredInterruption& operator=(const DeferredInterruption&) = delete;
};

// While it lives, a signal that ends the tool first puts the terminal at fd back to settings.
class TerminalRestoredOnSignal {
  public:
    TerminalRestoredOnSignal(int fd, const termios& settings);
    ~TerminalRestoredOnSignal();
    TerminalRestoredOnSignal(const TerminalRestoredOnSignal&) = delete;
    TerminalRestoredOnSignal& operator=(const TerminalRestoredOnSignal&) = delete;
};
