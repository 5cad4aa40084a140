// The desktop program's command line: "sealpost" starts as usual, "sealpost FILE" starts
// with a received message ready to decrypt (as a file manager's "Open with" passes it), and
// anything else is refused with a message and the usage status.
#pragma once

#include <QString>
#include <QStringList>

class ProgramText;

// The status of a refused command line, as for the command-line tool.
inline constexpr int kStartUsageStatus = 2;

enum class StartRefusal {
    None,
    UnknownOption,      // a word starting with "-" before "--"
    UnexpectedArgument, // a second file
    NotAFile,           // the file is missing, a folder, or cannot be examined
};

struct StartArguments {
    // Absolute path of the received file; "" to start as usual.
    QString receivedFile;
    StartRefusal refusal = StartRefusal::None;
    QString word;        // the refused word, or the path that is not a file
    int errorNumber = 0; // NotAFile: why
};

// arguments: the command line without the program's name and without the options the
// toolkit has taken for itself. A "--" ends the options, so a file name may start with "-".
StartArguments ReadStartArguments(const QStringList& arguments);

// The refusal in the program text's words, followed by the usage.
QString StartRefusalText(const StartArguments& start, const ProgramText& text);
