/*
 * Makes random keys and estimates how strong a key is. GenerateKey maps bytes from the system
 * random source onto the 32-symbol alphabet. KeyStrengthOf treats a key as generated while its
 * significant characters match the last generated key, which gives the fixed 160 bits. Any other
 * key gets zxcvbn's estimate for its significant characters.
 */
#include "key/KeyStrength.h"

#include "PosixIo.h"
#include "key/KeyMaterial.h"
#include "secret/Wipe.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <array>
#include <cmath>
#include <zxcvbn.h>

namespace {

// 256 / 32 = 8, so each symbol comes from exactly eight byte values.
static_assert(256 % kGeneratedKeyAlphabet.size() == 0,
              "a random byte must map onto the alphabet without favouring any symbol");

} // namespace

IoResult GenerateKey(QString& generated) {
    std::array<unsigned char, kGeneratedKeyLength> bytes{};
    if (const int error = outside::FillRandom(bytes.data(), bytes.size()); error != 0)
        return IoResult::FromErrno(error);
    QString key;
    // 32 characters plus room for the blanks; 7 are used.
    key.reserve(kGeneratedKeyLength + kGeneratedKeyLength / kGeneratedKeyGroup);
    for (int i = 0; i < kGeneratedKeyLength; ++i) {
        // A blank goes before characters 4, 8, …, 28, which gives eight groups of four.
        if (i > 0 && i % kGeneratedKeyGroup == 0) key += QLatin1Char(' ');
        key += QLatin1Char(
            kGeneratedKeyAlphabet[bytes[std::size_t(i)] % kGeneratedKeyAlphabet.size()]);
    }
    // The random bytes are wiped before returning.
    Wipe(bytes);
    // generated is changed only here, on success.
    generated = std::move(key);
    return {};
}

int GeneratedKeyBits() {
    // lround(32 × log2 32) = lround(32 × 5) = 160.
    return int(std::lround(kGeneratedKeyLength * std::log2(double(kGeneratedKeyAlphabet.size()))));
}

int TypedKeyBits(const QString& keyText) {
    // The significant characters alone: the engine repeats them to its full length, which
    // adds nothing a guesser does not know, so the repetition is left out.
    QByteArray significant = NormaliseKey(keyText).toUtf8();
    if (significant.isEmpty()) return 0;
    const double bits = ZxcvbnMatch(significant.constData(), nullptr, nullptr);
    Wipe(significant);
    // A zero or negative estimate gives 0; otherwise the estimate is rounded down, so 63.9 bits
    // gives 63.
    return bits > 0 ? int(std::floor(bits)) : 0;
}

KeyStrength KeyStrengthOf(const QString& keyText, const QString& generatedKey) {
    KeyStrength strength;
    strength.generated =
        !generatedKey.isEmpty() && NormaliseKey(keyText) == NormaliseKey(generatedKey);
    strength.bits = strength.generated ? GeneratedKeyBits() : TypedKeyBits(keyText);
    // A generated key is never called weak, and its 160 bits are above kWeakKeyBits anyway.
    strength.weak = !strength.generated && strength.bits < kWeakKeyBits;
    return strength;
}

QString KeyStrengthText(const ProgramText& text, int bits) {
    return text.GetProgramText(Entry::kKeyStrength) + QLatin1Char(' ') + QString::number(bits) +
           QLatin1Char(' ') + text.GetProgramText(Entry::kKeyStrengthBits);
}
