/*
 * Takes the name after a path's last slash; a path without a slash gives an empty name.
 */
#include "StrProc.h"

#include "CodePage.h"

QString FileNameOfPath(const QString& path, bool lowerCase) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return QString();
    const QString name = path.mid(slash + 1);
    return lowerCase ? LowerFileName(name) : name;
}
