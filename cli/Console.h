// Console: text out to the standard streams and bytes in from a file descriptor, with the system's
// reason on failure.
#pragma once

#include "result/Result.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

// Writes text as UTF-8 and flushes; false when it could not be written whole.
bool WriteText(std::FILE* stream, const QString& text);

// Text as a terminal may show it without being steered by it: tab, line feed and a carriage
// return before a line feed stay; other C0 controls and DEL become caret notation ("^[" for
// ESC, as cat -v shows them); C1 controls, line and paragraph separators and bidirectional
// formatting characters become "<U+202E>".
QString VisibleOnTerminal(const QString& text);

// Reads from fd until its end, but no more than limit bytes (so more than limit bytes can be
// recognised as too many without reading all of them). On failure data is empty.
IoResult ReadAtMost(int fd, qint64 limit, QByteArray& data);
