/*
 * Cuts file names and extensions out of paths at their last "/", lower-casing through
 * LowerFileName on request, and trims blanks from the ends of text.
 */
#include "files/PathNames.h"

#include "text/CodePage.h"

QString FileNameOfPath(const QString& path, NameCase nameCase) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return QString();
    const QString name = path.mid(slash + 1);
    return nameCase == NameCase::Lower ? LowerFileName(name) : name;
}

QString TrimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == QLatin1Char(' ')) ++start;
    while (end > start && text[end - 1] == QLatin1Char(' ')) --end;
    return text.mid(start, end - start);
}

QString FileExtension(const QString& path, bool lowerCase) {
    // Without a "/", lastIndexOf gives -1 and mid(0) keeps the whole path, so "a.TXT" yields
    // "TXT".
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // The dot is searched for only in the name, so "x.d/file" has no extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return QString();
    const QString extension = name.mid(dot + 1);
    return lowerCase ? LowerFileName(extension) : extension;
}
