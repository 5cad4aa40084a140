// A stand-in for libtumbler.so that fails on request, for the pipelines' failure paths.
// SEALPOST_E2E_ALLOCATE: what allocate_buffers returns (default 1).
// SEALPOST_E2E_RESULT: what encrypt_file and decrypt_file return (default 0). Either first
// copies its input to its output and leaves it there, like an engine that keeps partial
// output, so the tests see that the program cleans up after it.
#include "tumbler.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

int32_t Setting(const char* name, int32_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<int32_t>(std::atoi(value)) : fallback;
}

void Copy(const char* from, const char* to) {
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(in, buffer, sizeof buffer)) > 0)
            if (::write(out, buffer, static_cast<size_t>(got)) != got) break;
        ::close(out);
    }
    ::close(in);
}

int32_t FileOperation(const char* input, const char* output) {
    Copy(input, output);
    return Setting("SEALPOST_E2E_RESULT", 0);
}

} // namespace

extern "C" {

int32_t allocate_buffers(void) {
    return Setting("SEALPOST_E2E_ALLOCATE", 1);
}

void deallocate_buffers(void) {}

int32_t operation_initialization(const void*, int32_t, int32_t, int32_t) {
    return 0;
}

int32_t encrypt_file(const char* input_path, const char* output_path) {
    return FileOperation(input_path, output_path);
}

int32_t decrypt_file(const char* input_path, const char* output_path) {
    return FileOperation(input_path, output_path);
}

int32_t key_is_text(const void*, int32_t) {
    return 1;
}
}
