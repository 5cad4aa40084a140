// Shared helpers of the engine tests: a temporary folder, file contents, sample data and
// libtumbler.so loaded by name, as a program would load it.
#pragma once

#include "tumbler.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 64>;

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& data);
bool exists(const std::string& path);

Bytes random_bytes(std::size_t size, std::uint32_t seed);
// English-like words and punctuation: compresses well.
Bytes text_bytes(std::size_t size, std::uint32_t seed);
Key make_key(std::uint32_t seed);

// The folder the test executable and the libraries were built into.
std::string binary_folder();

// libtumbler.so loaded from a path, driven in the order the program uses.
class Engine {
  public:
    explicit Engine(const std::string& library_path = binary_folder() + "/libtumbler.so");
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    int encrypt(const std::string& in, const std::string& out, const Key& key,
                std::int32_t seed_value = 1000, std::int32_t dummy = 0);
    int decrypt(const std::string& in, const std::string& out, const Key& key);

    // The function types come from the engine's own header.
    decltype(&::allocate_buffers) allocate_buffers;
    decltype(&::deallocate_buffers) deallocate_buffers;
    decltype(&::operation_initialization) operation_initialization;
    decltype(&::encrypt_file) encrypt_file;
    decltype(&::decrypt_file) decrypt_file;
    decltype(&::key_is_text) key_is_text;

  private:
    void* handle_;
};

} // namespace support
