// ProcessGuard: what keeps the key and the plaintext out of reach of other processes of the
// same user and out of core files, set up first thing in both programs' main.
#pragma once

#include <cstddef>

// No core files, and the process not dumpable: other processes of the user can neither attach
// to it nor read its memory through /proc. Returns false when either could not be set.
bool HardenProcess();

// Keeps the pages holding [data, data + size) in memory, never in swap, as far as the
// process's locked-memory limit allows; false (and nothing else) when it does not.
bool LockSecretMemory(const void* data, std::size_t size);
// Lets those pages be swapped again. Only for memory that no other secret shares a page with.
void UnlockSecretMemory(const void* data, std::size_t size);

// SIGTERM, SIGHUP and SIGINT ask the window program to quit as its Quit button does, after an
// operation under way has stopped at its next safe point and wiped its temporary files: the
// handler only notes the signal and writes a byte to a pipe, whose read end the window watches.
// Returns that read end, or -1 when the pipe could not be made (the signals then end the
// program as by default). A signal the caller chose to ignore (nohup) stays ignored.
int InstallQuitSignalHandlers();
// The first of those signals that arrived, or 0.
int QuitSignal();
// Empties the pipe, so that its watcher is told of the next signal only.
void DrainQuitSignalPipe();
