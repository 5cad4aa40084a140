#include "files/TempBase.h"

#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The magic numbers statfs gives for file systems that live in memory.
constexpr unsigned long kTmpfsMagic = 0x01021994;
constexpr unsigned long kRamfsMagic = 0x858458f6;

// A folder this user may make folders in, where nobody else can rename them away: not a folder
// of another user that the group or others may write in, unless it has the sticky bit.
bool IsUsableFolder(const QByteArray& native) {
    if (!native.startsWith('/')) return false;
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (::access(native.constData(), W_OK | X_OK) != 0) return false;
    const bool shared = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !(shared && !(info.st_mode & S_ISVTX) && info.st_uid != ::geteuid());
}

bool LiesInMemory(const QByteArray& native) {
    struct statfs info {};
    if (::statfs(native.constData(), &info) != 0) return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == kTmpfsMagic || type == kRamfsMagic;
}

bool IsUtf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

QString WithoutTrailingSlashes(const QByteArray& native) {
    QString value = QString::fromUtf8(native);
    while (value.size() > 1 && value.endsWith(u'/')) value.chop(1);
    return value;
}

} // namespace

TempBase ChooseTempBase(const QList<QByteArray>& candidates) {
    TempBase firstOnDisk;
    for (const QByteArray& candidate : candidates) {
        if (candidate.isEmpty()) continue;
        if (!IsUtf8(candidate)) {
            // Its name cannot be carried exactly: refused, never silently replaced.
            return TempBase{QString(), false, true};
        }
        if (!IsUsableFolder(candidate)) continue;
        if (LiesInMemory(candidate))
            return TempBase{WithoutTrailingSlashes(candidate), false, false};
        if (firstOnDisk.folder.isEmpty())
            firstOnDisk = TempBase{WithoutTrailingSlashes(candidate), true, false};
    }
    return firstOnDisk;
}

TempBase ChooseTempBase() {
    return ChooseTempBase({qgetenv("XDG_RUNTIME_DIR"), qgetenv("TMPDIR"), QByteArray("/dev/shm"),
                           QByteArray("/tmp")});
}

QString TempBaseFolder() {
    return ChooseTempBase().folder;
}

IoResult DriveClusterSize(const QString& folder, DriveSpace& space) {
    space = DriveSpace();
    struct statvfs info {};
    if (folder.isEmpty()) return IoResult::FromErrno(ENOENT);
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return IoResult::FromErrno(errno);
    // f_frsize is the unit in which the block counts are given; some file systems leave it 0.
    const unsigned long unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    if (unit < 512 || unit > 65536) return IoResult::FromErrno(ERANGE);
    space.clusterSize = static_cast<int>(unit);
    space.freeBytes = static_cast<double>(info.f_bavail) * static_cast<double>(unit);
    return {};
}
