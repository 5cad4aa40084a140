/*
 * Passes each utility call to the libutilpack.so export named in it, handing lib_.function the
 * member that keeps that export's pointer. Paths are converted with QFile::encodeName, and results
 * come back as the library gives them, except for oversized randomness input.
 */
#include "bindings/Utilpack.h"

#include <QFile>
#include <limits>
#include <utility>

Utilpack::Utilpack(QString folder) : lib_(std::move(folder), QStringLiteral("libutilpack.so")) {}

int Utilpack::loadProgramText(const QString& path, int flag) {
    return lib_.function(lt_, "lt")(QFile::encodeName(path).constData(), flag);
}

int Utilpack::programTextEntry(int entry, int language, char* buffer, int bufferSize, int flag) {
    return lib_.function(gt_, "gt")(entry, language, buffer, bufferSize, flag);
}

int Utilpack::overwriteFile(const QString& path, int passes, int alignFlag, int clusterSize) {
    return lib_.function(overwrite_, "overwrite_file")(QFile::encodeName(path).constData(), passes,
                                                       alignFlag, clusterSize);
}

int Utilpack::newFileCreatable(const QString& path) {
    return lib_.function(creatable_, "new_file_creatable")(QFile::encodeName(path).constData());
}

double Utilpack::measureRandomness(const QByteArray& data, int parameter) {
    auto* measure = lib_.function(measure_, "randomness_measure");
    // The library counts in 32 bits; a longer string cannot be handed over whole.
    if (data.size() > std::numeric_limits<int32_t>::max()) return -1.0;
    // The bytes are reinterpreted as unsigned char, the form the export takes; the length check
    // above keeps the int32_t cast from changing the value.
    return measure(reinterpret_cast<const unsigned char*>(data.constData()),
                   static_cast<int32_t>(data.size()), parameter);
}
