/*
 * Wraps the compression library's buffer setup, file compression, expansion and buffer release,
 * each function pointer resolved once. Paths are passed in the file system's encoding, and the
 * errno left by a failed file call is kept for lastError.
 */
#include "bindings/Squeeze.h"

#include <QFile>
#include <cerrno>
#include <utility>

Squeeze::Squeeze(QString folder) : lib_(std::move(folder), QStringLiteral("libsqueeze.so")) {}

int Squeeze::allocateBuffers() {
    return lib_.function(alb_, "alb")();
}

int Squeeze::compressFile(const QString& source, const QString& destination, int flag) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    FileFn* const call = lib_.function(cf_, "cf");
    // Cleared first so that a failure the library leaves no reason for reads as 0, not as a stale
    // number.
    errno = 0;
    const int result = call(from.constData(), to.constData(), flag);
    lastError_ = result == SQUEEZE_OK ? 0 : errno;
    return result;
}

int Squeeze::expandFile(const QString& source, const QString& destination, int flag) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    FileFn* const call = lib_.function(dcf_, "dcf");
    errno = 0;
    const int result = call(from.constData(), to.constData(), flag);
    lastError_ = result == SQUEEZE_OK ? 0 : errno;
    return result;
}

void Squeeze::releaseBuffers() {
    lib_.function(dalb_, "dalb")();
}
