// The key file reader and the key rule over arbitrary bytes: a key file is read as UTF-8 or
// refused, and a key the tool accepts keeps the rule's promises: nothing in it is dropped
// unseen, keeping it as the key dialog keeps it changes neither the key nor the engine key,
// and the engine key is 64 bytes.
#include "KeySource.h"
#include "key/KeyMaterial.h"

#include <QList>
#include <QString>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<QString> read = KeyFileText(reinterpret_cast<const char*>(data), size);
    if (!read) return 0;
    if (read->contains(QChar(0)) || read->contains(QLatin1Char('\n'))) std::abort();

    const QString key = ComposedKeyText(*read);
    if (ComposedKeyText(key) != key) std::abort();
    if (!KeyCharactersWithoutByte(key).isEmpty()) return 0;
    // An accepted key has no character the rule drops but the blanks and control characters.
    for (const char32_t c : key.toUcs4())
        if (DroppedByKeyRule(c)) std::abort();

    const QString stored = StoredKeyText(key);
    if (StoredKeyText(stored) != stored || NormaliseKey(stored) != NormaliseKey(key)) std::abort();
    const SecretBytes engineKey = EngineKeyBytes(stored);
    if (NormaliseKey(stored).isEmpty() != engineKey.isEmpty()) std::abort();
    if (!engineKey.isEmpty() && engineKey.size() != std::size_t(kEngineKeyLength)) std::abort();
    return 0;
}
