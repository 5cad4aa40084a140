// String routines over paths.
#pragma once

#include <QString>

// Whether a file name is kept as written or lower-cased with LowerFileName.
enum class NameCase { AsWritten, Lower };

// The part of path after its last "/" in the case asked for; "" when path holds no "/".
QString FileNameOfPath(const QString& path, NameCase nameCase);

// The text without the blanks at its start and end; other white space is kept, as the
// window's own trimming keeps it.
QString TrimBlanks(const QString& text);

// The text after the last "." of the part of path after its last "/" (the whole path when it
// has no "/"), lower-cased when lowerCase is set; "" when that part has no ".".
QString FileExtension(const QString& path, bool lowerCase);
