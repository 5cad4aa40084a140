#include "message/MessageDigest.h"

#include "bindings/DigestLib.h"
#include "text/CodePage.h"

#include <algorithm>

QByteArray TextMD5(DigestLib& lib, const QByteArray& bytes, int count) {
    const qsizetype length = (count < 0) ? bytes.size() : std::min<qsizetype>(count, bytes.size());
    // The library's three calls (init, update, final) run inside DigestLib::md5; the prefix
    // is passed without a copy.
    return lib.md5(QByteArray::fromRawData(bytes.constData(), length));
}

QByteArray TextMD5(DigestLib& lib, const QString& text, int count) {
    return TextMD5(lib, ToCodePage(text), count);
}

QString TextMD5Hex(DigestLib& lib, const QByteArray& bytes) {
    return QString::fromLatin1(TextMD5(lib, bytes).toHex().toUpper());
}

QString TextMD5Hex(DigestLib& lib, const QString& text) {
    return TextMD5Hex(lib, ToCodePage(text));
}
