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

    int allocateBuffers(); // allocate_buffers
    void releaseBuffers(); // deallocate_buffers
    // key: exactly 64 bytes (std::invalid_argument otherwise: the engine reads 64).
    int initializeOperation(const SecretBytes& key, int direction, int seedValue,
                            int dummy);                           // operation_initialization
    int encryptFile(const QString& input, const QString& output); // encrypt_file
    int decryptFile(const QString& input, const QString& output); // decrypt_file
    // 1 when the bytes are an acceptable text key (see tumbler.h).
    int keyIsText(const QByteArray& bytes); // key_is_text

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
