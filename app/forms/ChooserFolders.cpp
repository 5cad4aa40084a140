/*
 * Remembers, per chooser, the folder last used with it and hands that folder back when the chooser
 * opens again. rememberChoice stores a folder taken from the chosen path under the chooser's key
 * in the user-scope native settings. folderFor reads that key and returns "" unless the stored
 * path is still a directory.
 */
#include "forms/ChooserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Each chooser has its own key, so no two of the six choosers share a folder. A value outside the
// switch falls to "ChooserFolders/Other".
QString Key(Chooser chooser) {
    switch (chooser) {
    case Chooser::FileToAppend:
        return QStringLiteral("ChooserFolders/FileToAppend");
    case Chooser::OutputFile:
        return QStringLiteral("ChooserFolders/OutputFile");
    case Chooser::InputFile:
        return QStringLiteral("ChooserFolders/InputFile");
    case Chooser::FolderForAppendedFile:
        return QStringLiteral("ChooserFolders/FolderForAppendedFile");
    case Chooser::LoadText:
        return QStringLiteral("ChooserFolders/LoadText");
    case Chooser::SaveText:
        return QStringLiteral("ChooserFolders/SaveText");
    }
    return QStringLiteral("ChooserFolders/Other");
}

QSettings UserSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sealpost"),
                     QStringLiteral("Sealpost"));
}

bool ChoosesFolder(Chooser chooser) {
    return chooser == Chooser::FolderForAppendedFile;
}

} // namespace

QString ChooserFolders::folderFor(Chooser chooser) const {
    const QString folder = UserSettings().value(Key(chooser)).toString();
    // A folder removed or unmounted since: the dialog's own start beats an error.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

// For a file choice the containing folder is kept, so "/home/u/docs/a.txt" is stored as
// "/home/u/docs". An empty path, as from a cancelled chooser, stores nothing and keeps the earlier
// folder.
void ChooserFolders::rememberChoice(Chooser chooser, const QString& chosenPath) {
    if (chosenPath.isEmpty()) return;
    const QFileInfo chosen(chosenPath);
    const QString folder =
        ChoosesFolder(chooser) ? chosen.absoluteFilePath() : chosen.absolutePath();
    UserSettings().setValue(Key(chooser), QDir::cleanPath(folder));
}
