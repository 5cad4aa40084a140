// Squeeze: binding of libsqueeze.so: file compression.
#pragma once

#include "bindings/SharedLibrary.h"
#include "squeeze.h"

#include <QString>
#include <cstdint>

class Squeeze {
  public:
    explicit Squeeze(QString folder = ProgramFolder());

    int allocateBuffers(); // alb; nonzero: ready for one compression or expansion
    int compressFile(const QString& source, const QString& destination, int flag = 0); // cf
    int expandFile(const QString& source, const QString& destination, int flag = 0);   // dcf
    void releaseBuffers();                                                             // dalb
    // The system's error number that the latest compressFile or expandFile left (the reason behind
    // a source or destination error); 0 when it left none.
    int lastError() const { return lastError_; }

  private:
    using AlbFn = decltype(::alb);
    using FileFn = decltype(::cf);
    using DalbFn = decltype(::dalb);

    SharedLibrary lib_;
    AlbFn* alb_ = nullptr;
    FileFn* cf_ = nullptr;
    FileFn* dcf_ = nullptr;
    DalbFn* dalb_ = nullptr;
    int lastError_ = 0;
};
