// Console: text out to the standard streams and bytes in from a file descriptor, with the system's
// reason on failure.
#pragma once

#include "IoResult.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

// Writes text as UTF-8 and flushes; false when it could not be written whole.
bool WriteText(std::FILE* stream, const QString& text);

// Reads from fd until its end, but no more than limit bytes (so more than limit bytes can be
// recognised as too many without reading all of them). On failure data is empty.
IoResult ReadAtMost(int fd, qint64 limit, QByteArray& data);
