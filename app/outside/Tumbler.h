// Binding of libtumbler.so, the cipher engine.
#pragma once

#include "SharedLibrary.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class Tumbler {
  public:
    explicit Tumbler(QString folder = ProgramFolder());

    int allocate_buffers();
    void deallocate_buffers();
    // key: exactly 64 bytes (std::invalid_argument otherwise: the engine reads 64).
    int operation_initialization(const QByteArray& key, int direction, int seedValue, int dummy);
    int encrypt_file(const QString& input, const QString& output);
    int decrypt_file(const QString& input, const QString& output);
    // 1 when the bytes are an acceptable text key (see tumbler.h).
    int key_is_text(const QByteArray& bytes);

  private:
    using AllocateFn = int32_t();
    using DeallocateFn = void();
    using InitializeFn = int32_t(const void*, int32_t, int32_t, int32_t);
    using FileFn = int32_t(const char*, const char*);
    using KeyIsTextFn = int32_t(const void*, int32_t);

    SharedLibrary lib_;
    AllocateFn* allocate_ = nullptr;
    DeallocateFn* deallocate_ = nullptr;
    InitializeFn* initialize_ = nullptr;
    FileFn* encrypt_ = nullptr;
    FileFn* decrypt_ = nullptr;
    KeyIsTextFn* keyIsText_ = nullptr;
};
