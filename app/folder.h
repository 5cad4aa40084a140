// folder: folder tests, numbered private folders, and the temporary folder of the latest
// operation.
#pragma once

#include <QString>
#include <sys/types.h>

// True when path, without surrounding spaces, names an existing folder.
bool FolderExists(const QString& path);

// Whether a folder path is given with a "/" at its end.
enum class TrailingSlash { Without, With };

// Creates baseFolder/baseNNN for the first NNN of 001..999 under which nothing exists yet,
// readable by the owner only (mode 0700). A name that turns up between the test and the
// creation is skipped, so nothing planted there is ever used. Returns the new folder's path,
// or "" when no folder could be made.
QString MakeNumberedFolder(const QString& baseFolder, const QString& base, TrailingSlash slash);
// The same under the temporary base folder, FirstFixedDrive().
QString MakeNumberedFolder(const QString& base, TrailingSlash slash);

// The temporary folder of the latest operation: made afresh for each operation and removed,
// with everything in it, at the end of the operation or when its owner goes away.
// Only a folder that this object created itself is ever removed, never the base folder.
class MessageTempFolder {
  public:
    explicit MessageTempFolder(QString baseFolder);
    MessageTempFolder(); // under the temporary base folder, FirstFixedDrive()
    ~MessageTempFolder();
    MessageTempFolder(const MessageTempFolder&) = delete;
    MessageTempFolder& operator=(const MessageTempFolder&) = delete;

    // Removes the previous operation's folder if it is still there, then makes
    // base/temp_slpNNN/ (mode 0700). With every number taken it makes base/temp_slp-XXXXXX/
    // of a random name instead; only when that fails too is the base folder itself (with "/")
    // used. Returns the path, which ends in "/".
    const QString& MakeMsgTempFolder();
    // The path that MakeMsgTempFolder set; "" before the first call.
    const QString& path() const { return path_; }
    // Removes the folder made by the latest MakeMsgTempFolder with all it holds, read-only
    // entries included. Errors are ignored.
    void RemoveMsgTempFolder();

  private:
    QString baseFolder_;
    QString path_;
    // Identity of the folder we made, so that a folder put in its place is left alone.
    bool created_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
