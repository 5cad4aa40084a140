// The program's three size limits: the largest text file the textbox loads, the largest file
// that may be appended to a message, and the longest name such a file may have.
#pragma once

#include <QtGlobal>

inline constexpr qint64 MaxTextboxChars = 61440;
inline constexpr qint64 MaxAppendedFileBytes = 2027520;
inline constexpr int MaxFileNameChars = 990;
