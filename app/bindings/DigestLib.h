// DigestLib: binding of libdigestlib.so: MD5 with a context record owned by the caller.
#pragma once

#include "bindings/SharedLibrary.h"
#include "digestlib.h"

#include <QByteArray>

class DigestLib {
  public:
    explicit DigestLib(QString folder = ProgramFolder());

    // Throws OutsideLibraryError also when the library cannot set up a digest.
    void beginDigest(MD5Context2* context);                               // MD5Init2
    void addToDigest(MD5Context2* context, const void* data, int length); // MD5Update2
    void finishDigest(unsigned char digest[16], MD5Context2* context);    // MD5Final2

    // The 16-byte MD5 digest of data through the three calls above.
    QByteArray md5(const QByteArray& data);

  private:
    using InitFn = decltype(::MD5Init2);
    using UpdateFn = decltype(::MD5Update2);
    using FinalFn = decltype(::MD5Final2);

    SharedLibrary lib_;
    InitFn* init_ = nullptr;
    UpdateFn* update_ = nullptr;
    FinalFn* final_ = nullptr;
};
