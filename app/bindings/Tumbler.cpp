/*
 * Forwards each engine operation to the libtumbler.so export named in its call. lib_.function is
 * handed the member that holds that export's pointer, and what it returns is called. Qt paths
 * become native bytes first, and the size checks run before the engine sees a key.
 */
#include "bindings/Tumbler.h"

#include <QFile>
#include <limits>
#include <stdexcept>
#include <utility>

Tumbler::Tumbler(QString folder) : lib_(std::move(folder), QStringLiteral("libtumbler.so")) {}

int Tumbler::allocateBuffers() {
    return lib_.function(allocate_, "allocate_buffers")();
}

void Tumbler::releaseBuffers() {
    lib_.function(deallocate_, "deallocate_buffers")();
}

int Tumbler::initializeOperation(const SecretBytes& key, int direction, int seedValue, int dummy) {
    // The engine reads 64 bytes whatever it is given: a shorter key would be read past its end.
    if (key.size() != 64) throw std::invalid_argument("The engine key must be exactly 64 bytes.");
    return lib_.function(initialize_, "operation_initialization")(key.data(), direction, seedValue,
                                                                  dummy);
}

int Tumbler::encryptFile(const QString& input, const QString& output) {
    // The encoded byte arrays are temporaries that live until the whole call expression ends, so
    // both constData pointers stay valid while the engine runs.
    return lib_.function(encrypt_, "encrypt_file")(QFile::encodeName(input).constData(),
                                                   QFile::encodeName(output).constData());
}

int Tumbler::decryptFile(const QString& input, const QString& output) {
    return lib_.function(decrypt_, "decrypt_file")(QFile::encodeName(input).constData(),
                                                   QFile::encodeName(output).constData());
}

int Tumbler::keyIsText(const QByteArray& bytes) {
    auto* keyIsText = lib_.function(keyIsText_, "key_is_text");
    // A size beyond int32_t cannot be passed as the engine's length, so it is answered 0, the same
    // as a rejected key.
    if (bytes.size() > std::numeric_limits<int32_t>::max()) return 0;
    return keyIsText(bytes.constData(), static_cast<int32_t>(bytes.size()));
}
