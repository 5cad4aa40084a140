#include "OutputCheck.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

bool OutputMayBeReplaced(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return true;
    if (S_ISREG(info.st_mode)) return true;
    if (!S_ISLNK(info.st_mode)) return false;
    // A link counts as what it leads to; a link to nothing is refused.
    return ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode);
}
