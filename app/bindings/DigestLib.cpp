/*
 * Computes MD5 through the library's three functions, each pointer looked up once and cached. md5
 * runs init, update in pieces, and final on a context on the stack.
 */
#include "bindings/DigestLib.h"

#include <algorithm>
#include <utility>

DigestLib::DigestLib(QString folder) : lib_(std::move(folder), QStringLiteral("libdigestlib.so")) {}

void DigestLib::beginDigest(MD5Context2* context) {
    // A zero result from MD5Init2 counts as failure.
    if (lib_.function(init_, "MD5Init2")(context) == 0) {
        throw OutsideLibraryError(
            QStringLiteral("The library %1 could not set up an MD5 digest.").arg(lib_.path()));
    }
}

void DigestLib::addToDigest(MD5Context2* context, const void* data, int length) {
    lib_.function(update_, "MD5Update2")(context, data, length);
}

void DigestLib::finishDigest(unsigned char digest[16], MD5Context2* context) {
    lib_.function(final_, "MD5Final2")(digest, context);
}

QByteArray DigestLib::md5(const QByteArray& data) {
    // Look up all three first, so a missing function cannot strand a context half-way.
    lib_.function(init_, "MD5Init2");
    lib_.function(update_, "MD5Update2");
    lib_.function(final_, "MD5Final2");

    MD5Context2 context{};
    beginDigest(&context);
    // The library takes 32-bit lengths: feed longer data piece by piece.
    constexpr qsizetype kPiece = qsizetype{1} << 30;
    for (qsizetype offset = 0; offset < data.size(); offset += kPiece) {
        // For example, 2.5 GiB of data goes in as pieces of 1 GiB, 1 GiB and 0.5 GiB, each fitting
        // an int.
        const auto length = static_cast<int>(std::min(kPiece, data.size() - offset));
        addToDigest(&context, data.constData() + offset, length);
    }
    // Empty data still yields a digest: the loop is skipped and final runs on the fresh context.
    QByteArray digest(16, '\0');
    finishDigest(reinterpret_cast<unsigned char*>(digest.data()), &context);
    return digest;
}
