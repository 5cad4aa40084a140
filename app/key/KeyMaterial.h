// Key material, how the user's key text becomes the 64 key bytes of the engine.
// Only the significant characters count (see NormaliseKey), so case, spaces and line breaks
// never change the engine key or the checksum the user compares.
#pragma once

#include "secret/SecretBytes.h"

#include <QByteArray>
#include <QString>

class ProgramText;
class UserDialogs;

// Length of the engine key in characters and in bytes.
inline constexpr int kEngineKeyLength = 64;
// The key rule drops every UTF-16 code unit whose low 8 bits are at most this (blanks, tabs,
// line breaks and other control characters).
inline constexpr unsigned kLastInsignificantCode = 32;

// The significant characters in upper case: every character whose code has its low 8 bits
// above 32 (drops blanks, tabs, line breaks and other control characters). Upper case is
// QString's (full Unicode rules, e.g. "ß" becomes "SS").
QString NormaliseKey(const QString& text);

// The significant characters repeated (doubling) and cut to 64; "" when the key text is empty
// or has no significant character. The caller shows NoKeyMessage then.
QString EngineKey(const QString& quickKey);

// EngineKey as the engine's 64 key bytes (Windows-1252, "?" for other characters), or empty.
SecretBytes EngineKeyBytes(const QString& quickKey);

// The key text in Unicode's composed form (NFC), so that "é" typed as one character or as "e"
// and an accent is the same key.
QString ComposedKeyText(const QString& keyText);

// True for a character other than a blank or a control character that the key rule would still
// drop, wholly or in part, because a code unit of it has a low byte of 32 or less ("–", "ą",
// U+0301, U+10000).
bool DroppedByKeyRule(char32_t c);

// The characters of the composed key text that the key rule drops, or that leave a character
// without a Windows-1252 byte in the engine key, each once; "" when there are none. A key
// holding one is refused: a dropped character would not count at all, and every character
// without a byte becomes the same "?" in the engine key, so two keys that differ only in such
// characters would open each other's messages.
QString KeyCharactersWithoutByte(const QString& keyText);

// A confirmed key as it is kept: composed (NFC), spaces removed at both ends and every run of
// inner spaces reduced to one. The engine key does not change; the first character seeds the
// filler.
QString StoredKeyText(const QString& keyText);

// The missing-key message: OK button, no icon; titled for the mode the user is in.
void NoKeyMessage(UserDialogs& dialogs, const ProgramText& text, bool encryptMode);
