// LockedBox: one object in whole pages of its own, kept out of swap where the locked-memory
// limit allows (and simply not locked where it does not), and wiped before the pages are given
// back. For state that secrets are drawn from, such as the generator that makes a message's
// filler, which cannot live in SecretBytes because it is not a byte string.
#pragma once

#include "secret/ProcessGuard.h"

#include <cstddef>
#include <new>
#include <string.h>
#include <utility>

template <class T> class LockedBox {
  public:
    template <class... Args> explicit LockedBox(Args&&... args) {
        storage_ = ::operator new(kBytes, std::align_val_t(kPage));
        locked_ = LockSecretMemory(storage_, kBytes);
        try {
            object_ = ::new (storage_) T(std::forward<Args>(args)...);
        } catch (...) {
            release();
            throw;
        }
    }
    ~LockedBox() {
        object_->~T();
        release();
    }
    LockedBox(const LockedBox&) = delete;
    LockedBox& operator=(const LockedBox&) = delete;

    T& operator*() { return *object_; }
    const T& operator*() const { return *object_; }
    T* operator->() { return object_; }
    const T* operator->() const { return object_; }
    // Whether the pages could be locked (the limit allowed it).
    bool locked() const { return locked_; }

  private:
    // Whole pages, so that unlocking them never unlocks another secret's storage.
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kBytes = (sizeof(T) + kPage - 1) / kPage * kPage;

    void release() noexcept {
        ::explicit_bzero(storage_, kBytes);
        if (locked_) UnlockSecretMemory(storage_, kBytes);
#if defined(__cpp_sized_deallocation)
        ::operator delete(storage_, kBytes, std::align_val_t(kPage));
#else
        ::operator delete(storage_, std::align_val_t(kPage));
#endif
    }

    void* storage_ = nullptr;
    T* object_ = nullptr;
    bool locked_ = false;
};
