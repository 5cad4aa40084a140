// The file a message carries: the checks made when it is chosen, the same checks made again
// on the bytes read when the message is sent, and the size-limit message both use. A refusal
// reads the same at either moment.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class ProgramText;
class UserDialogs;

// "61,440 bytes (60 Kb)": digit grouping; the kilobytes above 1024 bytes, rounded up.
QString FormatByteCount(qint64 n);

// Which limit a size message is about.
enum class SizeLimit { Textbox, AppendedFile };
// The size-limit message: reason, then the limit that was passed.
void TooLargeErrMsg(UserDialogs& dialogs, const ProgramText& text, const QString& reason,
                    SizeLimit limit);

// The checks on a file to append: true when it may be appended; otherwise the refusal has been
// shown. Used by the file choice and by the command-line tool.
bool CheckFileToAppend(UserDialogs& dialogs, const ProgramText& text, const QString& path);

// Reads the file to append behind what package holds, from one descriptor, and checks what was
// read as the choice checked the file: a regular file, readable, neither empty nor above the
// limit. False, with the choice's refusal shown and package as it was, when a check fails.
bool AppendCheckedFile(UserDialogs& dialogs, const ProgramText& text, const QString& path,
                       QByteArray& package);

// The refusal of a name above MaxFileNameChars.
void RefuseFileNameTooLong(UserDialogs& dialogs, const ProgramText& text);
