// TextSource: the message text of the encrypt command: --text, --text-file, or all of standard
// input.
#pragma once

#include "ExitStatus.h"

#include <QString>

struct CliArguments;
class CliDialogs;
class ProgramText;

// Sets message and returns Success; otherwise the reason has been said (a text longer than
// the textbox holds is refused as the window refuses it) and the status is Input.
ExitStatus ReadMessageText(const CliArguments& arguments, const ProgramText& text, CliDialogs& out,
                           QString& message);
