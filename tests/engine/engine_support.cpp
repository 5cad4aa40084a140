/*
 * Implements the shared test helpers: a temporary folder removed with its contents on destruction,
 * whole-file reads and writes, seeded sample data and keys, and the engine library loaded at run
 * time. Engine binds the library's entry points once in its constructor, and encrypt and decrypt
 * then call them in the fixed order allocate, initialise, run, deallocate. The same seed always
 * gives the same data.
 */
#include "engine_support.h"

#include "RandomBytes.h"

#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tumbler-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable string.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempDir::~TempDir() {
    // Removal errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

bool exists(const std::string& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling symbolic link still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

Bytes random_bytes(std::size_t size, std::uint32_t seed) {
    return RandomBytesAs<Bytes>(size, seed);
}

Bytes text_bytes(std::size_t size, std::uint32_t seed) {
    static const char* const words[] = {
        "the ",      "message ", "is ",      "sealed ",   "with ",     "a ",      "key ",
        "that ",     "only ",    "sender ",  "and ",      "receiver ", "share. ", "Dear ",
        "friend, ",  "please ",  "find ",    "attached ", "report ",   "for ",    "March.\r\n",
        "Regards, ", "Anna\r\n", "numbers ", "1234 ",     "5678 ",     "(draft) "};
    std::mt19937 rng(seed);
    Bytes data;
    data.reserve(size);
    while (data.size() < size) {
        // Words are copied byte by byte until size is reached, so the last word may be cut short.
        for (const char* p = words[rng() % std::size(words)]; *p && data.size() < size; ++p)
            data.push_back(std::uint8_t(*p));
    }
    return data;
}

Key make_key(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Key key;
    // Every key byte is an uppercase letter, A to Z.
    for (auto& byte : key) byte = std::uint8_t('A' + rng() % 26);
    return key;
}

std::string binary_folder() {
    char self[4096];
    // readlink does not add a terminating zero, so the returned length bounds the string; on
    // failure the current folder is used.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return ".";
    const std::string path(self, std::size_t(length));
    return path.substr(0, path.rfind('/'));
}

Engine::Engine(const std::string& library_path) {
    // RTLD_NOW resolves every symbol at load time, so unresolved ones fail here rather than at
    // first call.
    handle_ = dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
    auto bind = [this](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle_, name));
        if (fn == nullptr) throw std::runtime_error(std::string("missing ") + name);
    };
    bind(allocate_buffers, "allocate_buffers");
    bind(deallocate_buffers, "deallocate_buffers");
    bind(operation_initialization, "operation_initialization");
    bind(encrypt_file, "encrypt_file");
    bind(decrypt_file, "decrypt_file");
    bind(key_is_text, "key_is_text");
}

Engine::~Engine() {
    dlclose(handle_);
}

int Engine::encrypt(const std::string& in, const std::string& out, const Key& key,
                    std::int32_t seed_value, std::int32_t dummy) {
    // A failed allocation is recorded as a test failure, but the operation still runs.
    EXPECT_EQ(allocate_buffers(), 1);
    operation_initialization(key.data(), 1, seed_value, dummy);
    const int result = encrypt_file(in.c_str(), out.c_str());
    deallocate_buffers();
    return result;
}

int Engine::decrypt(const std::string& in, const std::string& out, const Key& key) {
    EXPECT_EQ(allocate_buffers(), 1);
    operation_initialization(key.data(), 0, 0, 0);
    const int result = decrypt_file(in.c_str(), out.c_str());
    deallocate_buffers();
    return result;
}

} // namespace support
