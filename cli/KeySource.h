// KeySource: the key: from --key-file, else the environment variable SEALPOST_KEY, else a prompt on
// the terminal without echo; never from an argument, which others could read in the process
// list. Whatever the source, the key dialog's rule holds: 16 to 64 significant characters.
#pragma once

#include "ExitStatus.h"

#include <QString>
#include <cstddef>
#include <optional>

class CliDialogs;
class ProgramText;

inline constexpr int kShortestKey = 16; // significant characters, as in the key dialog
inline constexpr int kLongestKey = 64;

// Sets key and returns Success; otherwise the reason has been said and the status tells its
// kind (Key, or Declined when the user cancelled the prompt).
ExitStatus ObtainKey(const QString& keyFile, const ProgramText& text, const CliDialogs& out,
                     QString& key);

// The key text of a key file's bytes: its first line (without LF or CR LF), read as UTF-8 with or
// without a byte-order mark; nullopt for anything else (invalid UTF-8, UTF-16, NUL bytes).
std::optional<QString> KeyFileText(const char* data, std::size_t size);
