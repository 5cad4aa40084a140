// Which outputs the encrypt command may put its file in the place of.
#pragma once

#include <QString>

// True when path does not exist yet, or is a regular file or a link to one. A device node, a
// FIFO, a folder, a socket or a link to nothing would be replaced by a regular file: false.
// Any other problem (a missing folder, no access) is left to the writing, which names it.
bool OutputMayBeReplaced(const QString& path);
