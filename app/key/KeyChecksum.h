// CRC-32 of text and the four-digit key checksum that sender and receiver compare.
#pragma once

#include <QString>

// CRC-32 as in zip and PNG over the low 8 bits of each UTF-16 code unit, in order:
// 8 upper-case hexadecimal digits.
QString Crc32Hex(const QString& text);

// 1000..9999 from the key's significant characters only, so case, spaces and line breaks do
// not change it.
int KeyChecksum(const QString& keyText);
