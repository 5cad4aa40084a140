// sealpost-cli genkey: a new random key, printed or written to a new file that only its owner
// may read.
#pragma once

#include "ExitStatus.h"

#include <QString>

class CliDialogs;
class ProgramText;

// keyFile "": the key goes to standard output. Otherwise it is written, with a line break,
// into the new file keyFile with mode 0600; an existing file is never replaced (it may hold
// the key of earlier messages). Failures are said and come back as Output, or Engine when the
// random source fails.
ExitStatus GenerateKeyCommand(const QString& keyFile, const ProgramText& text,
                              const CliDialogs& out);
