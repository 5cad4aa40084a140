// tumbler_file enc|dec IN OUT KEYFILE   - one engine operation through libtumbler.so
// tumbler_file sample random|text SIZE OUT - writes benchmark sample data
// The benchmark script times this beside gpg and age, and reads its peak memory.
#include "bench_data.h"
#include "tumbler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Folder of this executable, from /proc/self/exe; readlink writes no terminator, so the string
// takes exactly n bytes. If the link cannot be read the path is ".", rfind finds no slash, and "."
// itself is returned.
std::string own_folder() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, std::size_t(n)) : ".";
    return path.substr(0, path.rfind('/'));
}

// Looks name up in the loaded library and casts it to the function type declared in tumbler.h; a
// missing symbol ends the program with status 2.
template <class Fn> Fn* bind(void* library, const char* name) {
    auto* fn = reinterpret_cast<Fn*>(dlsym(library, name));
    if (fn == nullptr) {
        std::fprintf(stderr, "libtumbler.so has no %s\n", name);
        std::exit(2);
    }
    return fn;
}

// Any kind other than "text" gives random data; returns 1 when the file cannot be opened, fully
// written or closed.
int sample(const char* kind, const char* size_text, const char* out) {
    const std::size_t size = std::strtoull(size_text, nullptr, 10);
    const auto data =
        std::strcmp(kind, "text") == 0 ? bench::text_data(size) : bench::random_data(size);
    FILE* f = std::fopen(out, "wb");
    if (f == nullptr || std::fwrite(data.data(), 1, data.size(), f) != data.size()) return 1;
    return std::fclose(f) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Checked first, since the sample mode also takes five words but needs neither key nor
    // library.
    if (argc == 5 && std::strcmp(argv[1], "sample") == 0) return sample(argv[2], argv[3], argv[4]);
    if (argc != 5 || (std::strcmp(argv[1], "enc") != 0 && std::strcmp(argv[1], "dec") != 0)) {
        std::fprintf(stderr,
                     "usage: tumbler_file enc|dec IN OUT KEYFILE | sample random|text SIZE OUT\n");
        return 2;
    }
    std::uint8_t key[64] = {};
    FILE* keyfile = std::fopen(argv[4], "rb");
    // The key file must hold at least 64 bytes; only the first 64 are read.
    if (keyfile == nullptr || std::fread(key, 1, sizeof key, keyfile) != sizeof key) {
        std::fprintf(stderr, "cannot read 64 key bytes from %s\n", argv[4]);
        return 2;
    }
    std::fclose(keyfile);

    // Loaded from the executable's own folder, not the search path; RTLD_NOW resolves every symbol
    // at once, so a library with unresolved symbols fails here rather than mid-operation.
    void* library = dlopen((own_folder() + "/libtumbler.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    const bool encrypting = argv[1][0] == 'e';
    // Exit statuses: 2 for usage, key or library problems, 3 when buffers cannot be allocated, 1
    // when the engine returns non-zero.
    if (bind<decltype(allocate_buffers)>(library, "allocate_buffers")() != 1) return 3;
    // The size argument is 0 here, where engine_bench passes the file's size.
    bind<decltype(operation_initialization)>(library, "operation_initialization")(
        key, encrypting ? 1 : 0, 0, 0);
    const int result =
        encrypting ? bind<decltype(encrypt_file)>(library, "encrypt_file")(argv[2], argv[3])
                   : bind<decltype(decrypt_file)>(library, "decrypt_file")(argv[2], argv[3]);
    bind<decltype(deallocate_buffers)>(library, "deallocate_buffers")();
    if (result != 0) std::fprintf(stderr, "engine result %d\n", result);
    return result == 0 ? 0 : 1;
}
