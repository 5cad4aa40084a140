// The base folder for temporary folders, and the allocation unit and free space of
// the file system that holds a folder.
#pragma once

#include "result/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Where the per-operation temporary folders are made (the "drive" of the fixed disk).
struct TempBase {
    QString folder;             // without a trailing "/"; "" when none may be used
    bool onDisk = false;        // no folder in memory was usable: plaintext passes through a disk
    bool tmpdirNotUtf8 = false; // $TMPDIR was reached and refused: its name is not UTF-8
};

// The first of $XDG_RUNTIME_DIR, $TMPDIR, /dev/shm, /tmp that lies in memory (tmpfs or ramfs)
// and is private enough: an absolute path to a folder this user may write in, and not a folder
// of another user that others may write in without the sticky bit (they could rename what is
// made there). When none lies in memory, the first such folder on a disk, with onDisk set.
TempBase ChooseTempBase();
// The same over candidates given as the system's bytes, in order of preference; a candidate
// that is not UTF-8 is refused (tmpdirNotUtf8) when the choice reaches it.
TempBase ChooseTempBase(const QList<QByteArray>& candidates);
// ChooseTempBase().folder.
QString TempBaseFolder();

// The file system under a folder: its allocation unit in bytes (statvfs fragment size) and the
// bytes available to this user; -1 each while unknown.
struct DriveSpace {
    int clusterSize = -1;
    double freeBytes = -1;
};

// Fills space for the file system that holds folder. Fails when the file system cannot be
// queried, or with ERANGE when its unit lies outside 512..65536 (space then stays unknown).
IoResult DriveClusterSize(const QString& folder, DriveSpace& space);
