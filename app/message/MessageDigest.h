// MD5 digests (RFC 1321) of byte strings and text through libdigestlib.so. A library that
// cannot be loaded raises OutsideLibraryError (see outside/SharedLibrary.h).
#pragma once

#include <QByteArray>
#include <QString>

class DigestLib;

// The 16 raw digest bytes of the first count bytes (count -1: all of them). A count beyond
// the data digests all of it.
QByteArray TextMD5(DigestLib& lib, const QByteArray& bytes, int count = -1);
// The same over the text's 8-bit form (ToCodePage); count is in bytes.
QByteArray TextMD5(DigestLib& lib, const QString& text, int count = -1);
// The digest of all the bytes as 32 upper-case hexadecimal digits.
QString TextMD5Hex(DigestLib& lib, const QByteArray& bytes);
QString TextMD5Hex(DigestLib& lib, const QString& text);
