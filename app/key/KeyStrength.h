// New random keys, and how many bits of guessing a key stands for. A generated key is easy to
// read aloud over the phone; a typed key is judged on what reaches the engine, so case and
// blanks, which the engine never sees, add nothing to its strength.
#pragma once

#include "result/Result.h"

#include <QString>
#include <string_view>

class ProgramText;

// Capital letters and digits without the ones that are easily confused when read or heard:
// no O and 0, no I and 1. 32 symbols, so one random byte gives one symbol without bias.
inline constexpr std::string_view kGeneratedKeyAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kGeneratedKeyLength = 32; // significant characters
inline constexpr int kGeneratedKeyGroup = 4;   // characters between two blanks
// Below this a typed key is called weak; it is still accepted.
inline constexpr int kWeakKeyBits = 64;

// A new key from the system's cryptographic random source, in groups of four separated by
// blanks ("ABCD EFGH ..."), into key; key is left as it was when the source fails.
IoResult GenerateKey(QString& key);

// The strength of every key GenerateKey makes: 32 x log2(32) = 160 bits.
int GeneratedKeyBits();

// The estimated strength in bits of a typed key: the zxcvbn estimate of its significant
// characters in upper case, rounded down; 0 for a key without any.
int TypedKeyBits(const QString& keyText);

struct KeyStrength {
    int bits = 0;
    bool generated = false; // the key is the one Generate made
    bool weak = false;      // a typed key below kWeakKeyBits: warned about, not refused
};

// The strength of the key in the key field. generatedKey is the key Generate last put there
// ("" for none): while the field holds its significant characters, the key counts as
// generated, whatever blanks were added or removed.
KeyStrength KeyStrengthOf(const QString& keyText, const QString& generatedKey);

// "Strength: 160 bits", from the program text.
QString KeyStrengthText(const ProgramText& text, int bits);
