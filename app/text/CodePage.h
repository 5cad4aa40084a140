// CodePage: the program's 8-bit text: what "the system code page" means on this platform.
// Text is written as Windows-1252 when every character has a byte there, so files stay
// readable by older peers, and as UTF-8 otherwise (or when those bytes would pass for UTF-8).
// Reading takes bytes that are valid UTF-8 with at least one non-ASCII byte as UTF-8, anything else
// as Windows-1252. The five byte values that Windows-1252 leaves unassigned (81 8D 8F 90 9D) stand
// for the control characters of the same number, so every byte string survives a round trip.
#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 when every character has a byte there, else UTF-8; also UTF-8 when the
// Windows-1252 bytes would read back as UTF-8, so FromCodePage always gives the text back.
QByteArray ToCodePage(const QString& text);
// Valid UTF-8 holding non-ASCII bytes -> UTF-8, else Windows-1252.
QString FromCodePage(const QByteArray& bytes);
// One byte per UTF-16 code unit, '?' for a code unit without a Windows-1252 byte (key bytes).
QByteArray ToWindows1252Lossy(const QString& text);
// File names as they enter a message: the platform's lower case, which also lowers the
// capitals beyond ASCII (Š Ÿ À..Ý and the rest).
QString LowerFileName(const QString& name);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF, no cut-off sequence).
bool IsValidUtf8(const QByteArray& bytes);
