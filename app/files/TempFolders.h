// Folder tests, numbered private folders, and the temporary folder of the latest
// operation.
#pragma once

#include "UniqueFd.h"
#include "files/TempBase.h"
#include "result/Result.h"

#include <QString>

class Utilpack;
#include <sys/types.h>

// True when path, without surrounding spaces, names an existing folder.
bool FolderExists(const QString& path);

// Whether a folder path is given with a "/" at its end.
enum class TrailingSlash { Without, With };

// Creates baseFolder/baseNNN for the first NNN of 001..999 under which nothing exists yet,
// readable by the owner only (mode 0700). A name that turns up between the test and the
// creation is skipped, so nothing planted there is ever used. Sets made to the new folder's
// path; made is left as it was when no folder could be made.
IoResult MakeNumberedFolder(const QString& baseFolder, const QString& base, TrailingSlash slash,
                            QString& made);
// The same under the temporary base folder, TempBaseFolder().
IoResult MakeNumberedFolder(const QString& base, TrailingSlash slash, QString& made);

// The temporary folder of the latest operation: made afresh for each operation and removed,
// with everything in it, at the end of the operation or when its owner goes away.
// Only a folder that this object created itself is ever removed, never the base folder.
class MessageTempFolder {
  public:
    explicit MessageTempFolder(QString baseFolder);
    explicit MessageTempFolder(const TempBase& base);
    MessageTempFolder(); // under the temporary base folder, ChooseTempBase()
    ~MessageTempFolder();
    MessageTempFolder(const MessageTempFolder&) = delete;
    MessageTempFolder& operator=(const MessageTempFolder&) = delete;

    // Removes the previous operation's folder if it is still there, then makes
    // base/temp_slpNNN/ (mode 0700): the folder is made under a name that the clean-up of stale
    // folders never touches, opened and locked, and only then renamed into place, so no other
    // run can take it for a killed run's folder in between. With every number taken it gets a
    // random name base/temp_slp-XXXXXX/ instead; path() then names it, ending in "/". When no
    // folder could be made path() is "" and the result tells why (ENOENT without a base
    // folder): the base folder itself is never used.
    IoResult MakeMsgTempFolder();
    // True while the folder that MakeMsgTempFolder made is held.
    bool held() const { return bool(lock_); }
    // The held folder's descriptor, for making files relative to it; -1 when none is held.
    int fd() const { return lock_.get(); }
    // The folder in which the temporary folders are made.
    const QString& baseFolder() const { return baseFolder_; }
    // True when the base folder was refused because $TMPDIR's name is not UTF-8.
    bool tmpdirRefused() const { return tmpdirRefused_; }
    // True when the base folder lies on a disk: plaintext passes through it.
    bool onDisk() const { return onDisk_; }
    // The path that MakeMsgTempFolder set; "" before the first call and when it failed.
    const QString& path() const { return path_; }
    // Removes the folder made by the latest MakeMsgTempFolder with all it holds, read-only
    // entries included. Errors are ignored.
    void RemoveMsgTempFolder();

  private:
    QString baseFolder_;
    bool tmpdirRefused_ = false;
    bool onDisk_ = false;
    QString path_;
    // Held open with a lock while the folder is in use, so that a later start of the program
    // can tell a folder left by a killed process from one another run still works in.
    outside::UniqueFd lock_;
    // Identity of the folder we made, so that a folder put in its place is left alone.
    bool created_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Removes what earlier runs of this user left in baseFolder when they were killed before
// they could clean up: temporary folders ("temp_slp" and a number, or "temp_slp-" and six
// characters) that belong to this user, that no running process holds locked, and that are
// older than a few seconds (a folder a starting run has just made is not locked yet). Every file
// in them is overwritten through the utility library before it is deleted. Returns how many
// folders were removed.
int RemoveStaleTempFolders(Utilpack& utilpack, const QString& baseFolder);
