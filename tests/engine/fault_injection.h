// Fault injection for the engine's file I/O: the test executable defines read, writev and
// fdatasync itself, so both the statically linked engine and libtumbler.so loaded by name
// call these first. Unarmed, they pass straight through to the C library.
#pragma once

#include <cstddef>
#include <vector>

namespace fault {

enum class Call { Read, Writev, Fdatasync };

// Makes call number (skip + 1) of that function fail once with error, counting from now.
void arm(Call call, int error, int skip = 0);
void disarm();

// While recording, the total size of every writev call is kept in order, and successful
// fdatasync calls are counted.
void record_writes(bool on);
const std::vector<std::size_t>& recorded_writes();
int recorded_syncs();

// Arms for the lifetime of a scope.
struct Armed {
    Armed(Call call, int error, int skip = 0) { arm(call, error, skip); }
    ~Armed() { disarm(); }
};

} // namespace fault
