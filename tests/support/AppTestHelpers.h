// Helpers of the app-layer tests: where the program's libraries and data files are, and
// readable failure output for Qt strings.
#pragma once

#include "RandomBytes.h"
#include "secret/SecretBytes.h"
#include "text/TextEntries.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <ostream>

// The folder of the running test executable, which the build shares with the program.
inline QString TestProgramFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

// Reproducible pseudo-random bytes.
inline QByteArray RandomBytes(qsizetype size, std::uint32_t seed) {
    return RandomBytesAs<QByteArray>(std::size_t(size), seed);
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
// Text as text (what a program wrote to a stream), anything else as hexadecimal bytes.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    const bool text = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return (c >= ' ' && c < 127) || c == '\n' || c == '\r' || c == '\t';
    });
    if (text)
        *os << '"' << bytes.toStdString() << '"';
    else
        *os << "bytes " << bytes.toHex(' ').toStdString();
}
