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
