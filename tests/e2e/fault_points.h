// Faults and a journal at the C library's file calls, for the end-to-end tests. The test
// executable defines read, write, lstat, rename, renameat, renameat2, pwrite, unlink, unlinkat,
// mkdir and mkdirat itself and exports
// them, so the program's modules linked into it and the libraries it loads by name (utilpack,
// squeeze, tumbler) all call these first. Unarmed and not recording, they pass straight
// through to the C library.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace e2e {

enum class Op {
    Read,   // read(2) on a descriptor whose file's path matches
    Write,  // write(2), likewise
    Lstat,  // lstat(2) of a matching path: how libutilpack's new_file_creatable tests a name
    Rename, // rename(2), renameat(2) or renameat2(2) whose source path matches
    Mkdir,  // mkdir(2) or mkdirat(2) of a matching path (hooks only)
};

// While alive, every call of op on a path that contains pathPart fails with error.
// One fault at a time.
class Fault {
  public:
    Fault(Op op, std::string pathPart, int error);
    ~Fault();
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;
    // How many calls have failed so far.
    int hits() const;
};

// Another process acting at the worst moment: while alive, the first call of op (Read or
// Mkdir) on a path that contains pathPart hands that path to visit, before a read goes on, or
// right after a folder was made. One hook at a time.
class Hook {
  public:
    Hook(Op op, std::string pathPart, std::function<void(const std::string& path)> visit);
    ~Hook();
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;
    // Whether visit has run.
    bool ran() const;
};

// What happened to files while a Journal was alive.
struct FileEvent {
    enum class Kind { Overwrite, Unlink };
    Kind kind;
    std::string path;
    long long size = 0;     // Unlink: the file's size just before it went
    bool byProgram = false; // Unlink: called from the program's code, not from a library
};

class Journal {
  public:
    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    std::vector<FileEvent> events() const;
};

} // namespace e2e
