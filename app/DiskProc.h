// DiskProc: the base folder for temporary folders, and the allocation unit and free space of
// the file system that holds a folder.
#pragma once

#include "IoResult.h"

#include <QString>

// The temporary base folder (the drive of the fixed disk where the program makes its
// per-operation temporary folders), without a trailing "/": $XDG_RUNTIME_DIR when it names a
// writable folder (private to the user on most systems), else $TMPDIR under the same test, else
// "/tmp". Never empty.
QString FirstFixedDrive();

// The file system under a folder: its allocation unit in bytes (statvfs fragment size) and the
// bytes available to this user; -1 each while unknown.
struct DriveSpace {
    int clusterSize = -1;
    double freeBytes = -1;
};

// Fills space for the file system that holds folder. Fails when the file system cannot be
// queried, or with ERANGE when its unit lies outside 512..65536 (space then stays unknown).
IoResult DriveClusterSize(const QString& folder, DriveSpace& space);
