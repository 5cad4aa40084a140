// Helpers of the app-layer tests: where the program's libraries and data files are, and
// readable failure output for Qt strings.
#pragma once

#include "SecretBytes.h"
#include "TextEntries.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <ostream>

// The folder of the running test executable, which the build shares with the program.
inline QString TestProgramFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

// The bytes of a secret, to compare them with expected ones.
inline QByteArray BytesOf(const SecretBytes& secret) {
    return QByteArray(secret.constChars(), qsizetype(secret.size()));
}

// GoogleTest finds these by argument type when it prints a failed comparison.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Traces and failure output name an entry by its number, as the program-text file does.
inline std::ostream& operator<<(std::ostream& os, Entry entry) {
    return os << "entry " << static_cast<int>(entry);
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << "bytes " << bytes.toHex(' ').toStdString();
}
