#include "DiskProc.h"

#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool IsWritableFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return ::access(native.constData(), W_OK | X_OK) == 0;
}

// The value of an environment variable without a trailing "/" (the root stays "/").
// A relative folder would move with the working folder: only an absolute one is taken.
QString FolderFromEnvironment(const char* name) {
    QString value = qEnvironmentVariable(name);
    if (!value.startsWith(u'/')) return QString();
    while (value.size() > 1 && value.endsWith(u'/')) value.chop(1);
    return value;
}

} // namespace

QString FirstFixedDrive() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString folder = FolderFromEnvironment(name);
        if (IsWritableFolder(folder)) return folder;
    }
    return QStringLiteral("/tmp");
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
