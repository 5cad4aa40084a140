// The desktop program's command line: "sealpost" starts as usual, "sealpost FILE" starts
// with a received message ready to decrypt (as a file manager's "Open with" passes it), and
// anything else is refused with a message and the usage status.
#pragma once

#include <QProcessEnvironment>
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

// arguments: the whole command line without the program's name, read before the toolkit sees
// it, so that its options (-platformpluginpath, -style and the rest) are refused like any other.
// A "--" ends the options, so a file name may start with "-".
StartArguments ReadStartArguments(const QStringList& arguments);

// The refusal in the program text's words, followed by the usage.
QString StartRefusalText(const StartArguments& start, const ProgramText& text);

// Whether the environment names a display the window can be shown on: through the platform
// that QT_QPA_PLATFORM chooses when it is set (an X display for "xcb", a Wayland one for
// "wayland", none needed for "offscreen"), else an X or a Wayland display.
bool DisplayNamed(const QProcessEnvironment& environment);
