// SecretBytes: what it holds, and that every block of storage it gives up is wiped first.
// The program's allocation functions are replaced in this test alone, so that the bytes of a
// block can be looked at at the moment it is freed, before anything else can reuse it.
#include "secret/SecretBytes.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <new>

namespace {

// The block being watched and what it held when it was freed.
const void* g_watched = nullptr;
bool g_watchedFreed = false;
bool g_watchedWasZero = false;

void Inspect(void* block, std::size_t size) {
    if (block == nullptr || block != g_watched) return;
    const auto* bytes = static_cast<const unsigned char*>(block);
    g_watchedFreed = true;
    g_watchedWasZero = true;
    for (std::size_t i = 0; i < size; ++i) g_watchedWasZero = g_watchedWasZero && bytes[i] == 0;
}

void Watch(const void* block) {
    g_watched = block;
    g_watchedFreed = false;
    g_watchedWasZero = false;
}

} // namespace

void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t size) noexcept {
    Inspect(block, size);
    std::free(block);
}
// Secret storage is page-aligned.
void* operator new(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    if (void* block = std::aligned_alloc(align, (size + align - 1) / align * align)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t size, std::align_val_t) noexcept {
    Inspect(block, size);
    std::free(block);
}

namespace {

SecretBytes Secret(const char* text) {
    return SecretBytes(text, std::strlen(text));
}

TEST(SecretBytes, EveryBlockItGivesUpIsWipedFirst) {
    const struct {
        const char* what;
        std::function<void(SecretBytes&)> giveUp;
    } cases[] = {
        {"destruction", [](SecretBytes& s) { SecretBytes gone = std::move(s); }},
        {"reassignment", [](SecretBytes& s) { s = Secret("another key"); }},
        {"clear", [](SecretBytes& s) { s.clear(); }},
        {"growth", [](SecretBytes& s) { s.resize(10000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SecretBytes secret = Secret("sixteen or more significant characters");
        Watch(secret.data());
        c.giveUp(secret);
        EXPECT_TRUE(g_watchedFreed);
        EXPECT_TRUE(g_watchedWasZero);
        Watch(nullptr);
    }
}

TEST(SecretBytes, HoldsItsBytesThroughGrowthAndShrinking) {
    SecretBytes secret = Secret("ABC");
    secret.append("DEF", 3);
    secret.resize(8);
    EXPECT_EQ(secret.size(), 8u);
    EXPECT_EQ(std::memcmp(secret.data(), "ABCDEF\0\0", 8), 0);
    secret.resize(2);
    EXPECT_TRUE(secret == Secret("AB"));
    // The bytes cut off are wiped at once, though the block is kept.
    EXPECT_EQ(secret.data()[2], 0);

    SecretBytes moved = std::move(secret);
    EXPECT_TRUE(moved == Secret("AB"));
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(secret.data(), nullptr);
    EXPECT_FALSE(moved == Secret("AC"));
    EXPECT_TRUE(SecretBytes() == SecretBytes("", 0));
}

} // namespace
