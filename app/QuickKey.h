// Key material: how the user's key text becomes the 64 key bytes of the engine.
// Only the significant characters count (see NormaliseKey), so case, spaces and line breaks
// never change the engine key or the checksum the user compares.
#pragma once

#include <QByteArray>
#include <QString>

class ProgramText;
class UserDialogs;

// Length of the engine key in characters and in bytes.
inline constexpr int kEngineKeyLength = 64;

// The significant characters in upper case: every character whose code has its low 8 bits
// above 32 (drops blanks, tabs, line breaks and other control characters). Upper case is
// QString's (full Unicode rules, e.g. "ß" becomes "SS").
QString NormaliseKey(const QString& text);

// The significant characters repeated (doubling) and cut to 64; "" when the key text is empty
// or has no significant character. The caller shows NoKeyMessage then.
QString EngineKey(const QString& quickKey);

// EngineKey as the engine's 64 key bytes (Windows-1252, "?" for other characters), or empty.
QByteArray EngineKeyBytes(const QString& quickKey);

// The missing-key message: OK button, no icon; titled for the mode the user is in.
void NoKeyMessage(UserDialogs& dialogs, const ProgramText& text, bool encryptMode);
