// Tumbler: binding of libtumbler.so, the cipher engine.
#pragma once

#include "bindings/SharedLibrary.h"
#include "secret/SecretBytes.h"
#include "tumbler.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class Tumbler {
  public:
    explicit Tumbler(QString folder = ProgramFolder());

    int allocate_buffers();
    void deallocate_buffers();
    // key: exactly 64 bytes (std::invalid_argument otherwise: the engine reads 64).
    int operation_initialization(const SecretBytes& key, int direction, int seedValue, int dummy);
    int encrypt_file(const QString& input, const QString& output);
    int decrypt_file(const QString& input, const QString& output);
    // 1 when the bytes are an acceptable text key (see tumbler.h).
    int key_is_text(const QByteArray& bytes);

  private:
    using AllocateFn = decltype(::allocate_buffers);
    using DeallocateFn = decltype(::deallocate_buffers);
    using InitializeFn = decltype(::operation_initialization);
    using FileFn = decltype(::encrypt_file);
    using KeyIsTextFn = decltype(::key_is_text);

    SharedLibrary lib_;
    AllocateFn* allocate_ = nullptr;
    DeallocateFn* deallocate_ = nullptr;
    InitializeFn* initialize_ = nullptr;
    FileFn* encrypt_ = nullptr;
    FileFn* decrypt_ = nullptr;
    KeyIsTextFn* keyIsText_ = nullptr;
};
