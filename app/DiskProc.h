// The base folder for temporary folders, and the allocation size and free space of the file
// system that holds a folder.
#pragma once

#include <QString>

// The folder under which the program makes its per-operation temporary folders, without a
// trailing "/": $XDG_RUNTIME_DIR when it names a writable folder (private to the user on
// most systems), else $TMPDIR under the same test, else "/tmp". Never empty.
QString FirstFixedDrive();

// The allocation unit in bytes of the file system that holds folder (statvfs fragment size).
// freeBytes receives the bytes available to this user, or -1.
// Returns -1 when the file system cannot be queried and -2 when the unit lies outside
// 512..65536 (freeBytes then stays -1).
int DriveClusterSize(const QString& folder, double& freeBytes);
