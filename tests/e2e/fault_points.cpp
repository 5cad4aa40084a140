/*
 * Interposes the C library's file calls inside the test executable, so tests can make chosen calls
 * fail, run a one-shot action at a chosen moment, or record removals and overwrites. All of it
 * shares one State: Fault arms a failure, Hook a one-shot visitor and Journal turns recording on,
 * each for its own lifetime. Each wrapper consults that State and may set errno and return -1, run
 * the hook or note an event. Otherwise it forwards to the next definition found with
 * dlsym(RTLD_NEXT). Create the scope object before the run it watches and destroy it after.
 */
#include "fault_points.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

// Fault, hook and journal fields sit side by side, so all three can be alive together.
struct State {
    bool armed = false;
    Op op = Op::Read;
    std::string pathPart;
    int error = 0;
    int hits = 0;
    bool recording = false;
    std::vector<FileEvent> events;
    Op hookOp = Op::Read;
    std::string hookPart;
    std::function<void(const std::string&)> hook;
    bool hookRan = false;
};

// A function-local static is built on its first call, so a wrapper reached early still finds it
// ready.
State& state() {
    static State s;
    return s;
}

template <class Fn> Fn* next(const char* name) {
    // The pointer is cached once per function type, not per name, so each wrapper here needs a
    // signature of its own; RTLD_NEXT skips this executable's definitions.
    static Fn* real = reinterpret_cast<Fn*>(dlsym(RTLD_NEXT, name));
    return real;
}

// The path of an open descriptor, or "" when the system does not say.
std::string PathOfDescriptor(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    // readlink does not end the text with a NUL, so the returned length builds the string; -1 or 0
    // gives "".
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, std::size_t(length)) : std::string();
}

bool Matches(Op op, const std::string& path) {
    const State& s = state();
    // A substring match: a pathPart of "temp/" matches any path that contains it.
    return s.armed && s.op == op && path.find(s.pathPart) != std::string::npos;
}

// True when this call is to fail; errno is set then.
bool ShouldFail(Op op, const char* path) {
    // A null path never fails; hits counts only calls that do fail.
    if (!state().armed || path == nullptr || !Matches(op, path)) return false;
    ++state().hits;
    errno = state().error;
    return true;
}

bool ShouldFailDescriptor(Op op, int fd) {
    // Checked before the descriptor is resolved, so unarmed reads and writes, and those of another
    // op, do no /proc lookup.
    if (!state().armed || state().op != op) return false;
    return ShouldFail(op, PathOfDescriptor(fd).c_str());
}

// True when the code at address lies in the test executable (the program's modules are linked
// into it), not in a library loaded by name.
bool InProgram(const void* address) {
    // Computed once: the base of the object that holds PathOfDescriptor, the test executable; a
    // caller in the same object counts as program code.
    static const void* programBase = [] {
        Dl_info self{};
        return dladdr(reinterpret_cast<const void*>(&PathOfDescriptor), &self) != 0 ? self.dli_fbase
                                                                                    : nullptr;
    }();
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fbase == programBase;
}

void NoteUnlink(const std::string& path, const void* caller) {
    if (!state().recording) return;
    struct stat info {};
    // Size taken before the removal; paths already gone and anything but a regular file are not
    // recorded.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    state().events.push_back(
        {FileEvent::Kind::Unlink, path, static_cast<long long>(info.st_size), InProgram(caller)});
}

void NoteOverwrite(int fd) {
    if (!state().recording) return;
    const std::string path = PathOfDescriptor(fd);
    auto& events = state().events;
    // One event per run of writes to the same file.
    if (!events.empty() && events.back().kind == FileEvent::Kind::Overwrite &&
        events.back().path == path)
        return;
    // Overwrites always carry size 0 and byProgram false. Three pwrites to a.plt give one event,
    // but a.plt, b, a.plt give three.
    events.push_back({FileEvent::Kind::Overwrite, path, 0, false});
}

// The path of name relative to the open folder (or the working folder).
std::string PathAt(int folder, const char* name) {
    // Absolute names, and names with AT_FDCWD, stay as given, so a relative name stays relative;
    // otherwise the folder's path and the name are joined.
    return name[0] == '/' || folder == AT_FDCWD ? std::string(name)
                                                : PathOfDescriptor(folder) + "/" + name;
}

void RunHook(Op op, const std::string& path) {
    State& s = state();
    if (!s.hook || s.hookRan || s.hookOp != op || path.find(s.hookPart) == std::string::npos)
        return;
    // Restored after visit, so the caller sees the errno of its own call.
    const int saved = errno;
    // Set before visit runs, so a read or mkdir made inside visit does not run it again.
    s.hookRan = true;
    s.hook(path);
    errno = saved;
}

} // namespace

Hook::Hook(Op op, std::string pathPart, std::function<void(const std::string& path)> visit) {
    // A second hook is reported but still replaces the first.
    EXPECT_FALSE(state().hook) << "one hook at a time";
    state().hookOp = op;
    state().hookPart = std::move(pathPart);
    // Reset, so ran() tells about this hook alone.
    state().hookRan = false;
    state().hook = std::move(visit);
}

Hook::~Hook() {
    // Only the visitor is cleared; hookRan keeps its value.
    state().hook = nullptr;
}

bool Hook::ran() const {
    return state().hookRan;
}

Fault::Fault(Op op, std::string pathPart, int error) {
    EXPECT_FALSE(state().armed) << "one fault at a time";
    State& s = state();
    s.op = op;
    s.pathPart = std::move(pathPart);
    s.error = error;
    s.hits = 0;
    // Armed last, so every other field is in place when calls start to match.
    s.armed = true;
}

Fault::~Fault() {
    // Disarming keeps hits.
    state().armed = false;
}

int Fault::hits() const {
    return state().hits;
}

Journal::Journal() {
    // Events of any earlier journal are dropped, both here and on destruction.
    state().events.clear();
    state().recording = true;
}

Journal::~Journal() {
    state().recording = false;
    state().events.clear();
}

std::vector<FileEvent> Journal::events() const {
    // Returns a copy, so the caller's vector does not change while recording goes on.
    return state().events;
}

} // namespace e2e

extern "C" {

// Default visibility: libraries loaded by name must find these before the C library's.
#define INTERPOSED __attribute__((visibility("default")))

INTERPOSED ssize_t read(int fd, void* buffer, size_t count) {
    // The hook is checked first, so the path is looked up only when a Read hook is set; visit runs
    // before the fault check and before the real read.
    if (e2e::state().hook && e2e::state().hookOp == e2e::Op::Read)
        e2e::RunHook(e2e::Op::Read, e2e::PathOfDescriptor(fd));
    if (e2e::ShouldFailDescriptor(e2e::Op::Read, fd)) return -1;
    return e2e::next<ssize_t(int, void*, size_t)>("read")(fd, buffer, count);
}

INTERPOSED ssize_t write(int fd, const void* buffer, size_t count) {
    if (e2e::ShouldFailDescriptor(e2e::Op::Write, fd)) return -1;
    return e2e::next<ssize_t(int, const void*, size_t)>("write")(fd, buffer, count);
}

INTERPOSED ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    // pwrite never fails here; it is only recorded.
    e2e::NoteOverwrite(fd);
    return e2e::next<ssize_t(int, const void*, size_t, off_t)>("pwrite")(fd, buffer, count, offset);
}

INTERPOSED int lstat(const char* path, struct stat* info) noexcept {
    if (e2e::ShouldFail(e2e::Op::Lstat, path)) return -1;
    return e2e::next<int(const char*, struct stat*)>("lstat")(path, info);
}

INTERPOSED int rename(const char* from, const char* to) noexcept {
    // Only the source path is matched; the destination is not examined.
    if (e2e::ShouldFail(e2e::Op::Rename, from)) return -1;
    return e2e::next<int(const char*, const char*)>("rename")(from, to);
}

INTERPOSED int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    // The source is resolved against its folder before matching.
    if (e2e::ShouldFail(e2e::Op::Rename, e2e::PathAt(fromFolder, from).c_str())) return -1;
    return e2e::next<int(int, const char*, int, const char*)>("renameat")(fromFolder, from,
                                                                          toFolder, to);
}

INTERPOSED int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
    if (e2e::ShouldFail(e2e::Op::Rename, e2e::PathAt(fromFolder, from).c_str())) return -1;
    return e2e::next<int(int, const char*, int, const char*, unsigned int)>("renameat2")(
        fromFolder, from, toFolder, to, flags);
}

INTERPOSED int mkdir(const char* path, mode_t mode) noexcept {
    const int made = e2e::next<int(const char*, mode_t)>("mkdir")(path, mode);
    // The hook runs only after the folder exists; mkdir never fails under a Fault.
    if (made == 0) e2e::RunHook(e2e::Op::Mkdir, path);
    return made;
}

INTERPOSED int mkdirat(int folder, const char* name, mode_t mode) noexcept {
    const int made = e2e::next<int(int, const char*, mode_t)>("mkdirat")(folder, name, mode);
    if (made == 0) e2e::RunHook(e2e::Op::Mkdir, e2e::PathAt(folder, name));
    return made;
}

INTERPOSED int unlink(const char* path) noexcept {
    // The return address lies in the code that called unlink; InProgram sorts it into program or
    // library.
    e2e::NoteUnlink(path, __builtin_return_address(0));
    return e2e::next<int(const char*)>("unlink")(path);
}

INTERPOSED int unlinkat(int folder, const char* name, int flags) noexcept {
    // Folder removals are not recorded.
    if ((flags & AT_REMOVEDIR) == 0) {
        const std::string path = e2e::PathAt(folder, name);
        e2e::NoteUnlink(path, __builtin_return_address(0));
    }
    return e2e::next<int(int, const char*, int)>("unlinkat")(folder, name, flags);
}
}
