// The user's mail program: a new message with a file attached, opened through xdg-email (from
// Debian's xdg-utils), which finds the mail program the desktop has set. The message gets no
// recipient and no text: only the file, which is already encrypted, leaves the program.
#pragma once

#include "result/Result.h"

#include <QString>

// Starts xdg-email --attach FILE as a detached child, without a shell: the caller does not
// wait for the mail program, which lives on after Sealpost ends. A failure to find or start
// xdg-email is returned; what the mail program does afterwards is its own business.
IoResult AttachToNewEmail(const QString& file);

// The folder that holds a file, to show the user when the mail program cannot be reached.
QString FolderOfFile(const QString& file);
