// SecretBytes: bytes of a key or a plaintext held in memory, wiped with explicit_bzero whenever
// their storage is given up (destruction, reassignment, growth, clear), so no copy of a secret
// outlives its owner in freed memory. Its storage is whole pages of its own, kept out of swap
// where the locked-memory limit allows.
#pragma once

#include "secret/ProcessGuard.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string.h>
#include <utility>

class SecretBytes {
  public:
    SecretBytes() = default;
    // A copy of size bytes at data; the caller wipes its own copy.
    SecretBytes(const void* data, std::size_t size) { append(data, size); }
    ~SecretBytes() { release(); }
    SecretBytes(SecretBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    SecretBytes& operator=(SecretBytes&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    // A secret is never copied by accident: every copy is one more place to wipe.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const unsigned char* data() const { return data_; }
    unsigned char* data() { return data_; }
    const char* constChars() const { return reinterpret_cast<const char*>(data_); }
    std::size_t size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // The bytes of storage held, all of which are wiped when it is given up.
    std::size_t capacity() const { return capacity_; }

    // Sets the size; new bytes are 0. Storage that is outgrown is wiped before it is freed.
    void resize(std::size_t size) {
        reserve(size);
        if (size > size_)
            std::memset(data_ + size_, 0, size - size_);
        else if (size < size_)
            ::explicit_bzero(data_ + size, size_ - size);
        size_ = size;
    }
    void append(const void* data, std::size_t size) {
        if (size == 0) return;
        reserve(size_ + size);
        std::memcpy(data_ + size_, data, size);
        size_ += size;
    }
    // Wipes and frees everything.
    void clear() { release(); }

    friend bool operator==(const SecretBytes& a, const SecretBytes& b) {
        return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
    }

  private:
    // Whole pages, so that unlocking one secret's storage never unlocks another's.
    static constexpr std::size_t kPage = 4096;

    void reserve(std::size_t capacity) {
        if (capacity <= capacity_) return;
        capacity = std::max({capacity, capacity_ * 2, kPage});
        capacity = (capacity + kPage - 1) / kPage * kPage;
        auto* grown =
            static_cast<unsigned char*>(::operator new(capacity, std::align_val_t(kPage)));
        (void)LockSecretMemory(grown, capacity);
        if (size_ > 0) std::memcpy(grown, data_, size_);
        const std::size_t size = size_;
        release();
        data_ = grown;
        size_ = size;
        capacity_ = capacity;
    }
    void release() noexcept {
        if (data_ != nullptr) {
            ::explicit_bzero(data_, capacity_);
            UnlockSecretMemory(data_, capacity_);
#if defined(__cpp_sized_deallocation)
            ::operator delete(data_, capacity_, std::align_val_t(kPage));
#else
            ::operator delete(data_, std::align_val_t(kPage));
#endif
        }
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
