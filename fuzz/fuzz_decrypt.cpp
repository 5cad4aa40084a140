// Decrypts arbitrary bytes as a ciphertext file: no input may crash the engine, read or write
// outside its buffers, or leave anything but a valid result code.
#include "engine.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

std::string scratch(const char* name) {
    static const std::string folder = [] {
        std::string pattern = "/dev/shm/fuzz-decrypt-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return folder + "/" + name;
}

// The engine loads its randomness library beside itself for each damaged message and unloads
// it again; holding one reference for the whole run spares a map and unmap per input, while the
// engine still finds, loads and calls the library as it always does.
void keepRandomnessLibraryLoaded() {
    static void* const library = [] {
        std::string self(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
        if (length <= 0) return static_cast<void*>(nullptr);
        self.resize(std::size_t(length));
        const std::string folder = self.substr(0, self.rfind('/'));
        return ::dlopen((folder + "/libutilpack20.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    (void)library;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keepRandomnessLibraryLoaded();
    const std::string in = scratch("in"), out = scratch("out");
    FILE* file = std::fopen(in.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    std::uint8_t key[64];
    for (int i = 0; i < 64; ++i) key[i] = std::uint8_t('A' + i % 26);
    if (!tumbler::allocate_buffers()) std::abort();
    tumbler::operation_initialization(key, 0, std::int32_t(size), 0);
    const std::int32_t result = tumbler::decrypt_file(in.c_str(), out.c_str());
    tumbler::deallocate_buffers();

    const bool known = result == 0 || result == -6 || result == -7 || result == -8 ||
                       result == -16 || result == -17 || result == -18 ||
                       (result <= -21 && result >= -29) || result == -100;
    if (!known) std::abort();
    ::unlink(out.c_str());
    return 0;
}
