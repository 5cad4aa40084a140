#include "files/TempFolders.h"

#include "files/FileIo.h"
#include "files/TempBase.h"

#include <QFile>
#include <QRandomGenerator>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString WithoutTrailingSlashes(QString path) {
    while (path.endsWith(u'/')) path.chop(1);
    return path;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Calls visit(name, status) for every entry of the open folder but "." and "..", without
// following links.
template <class Visit> void ForEachEntry(int folderFd, Visit visit) {
    outside::UniqueFd listing(::dup(folderFd));
    if (!listing) return;
    DirHandle dir(::fdopendir(listing.get()));
    if (!dir) return;
    static_cast<void>(listing.release());
    // The duplicate shares the folder's reading position: start from the first entry.
    ::rewinddir(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        visit(name, info);
    }
}

// Removes everything inside the open folder, depth first, without following links.
// Folders that lack owner permissions get them first so that their entries can go.
void RemoveContents(int folderFd) {
    ForEachEntry(folderFd, [folderFd](const char* name, const struct stat& info) {
        if (!S_ISDIR(info.st_mode)) {
            ::unlinkat(folderFd, name, 0);
            return;
        }
        ::fchmodat(folderFd, name, S_IRWXU, 0);
        outside::UniqueFd sub(
            ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sub) RemoveContents(sub.get());
        ::unlinkat(folderFd, name, AT_REMOVEDIR);
    });
}

// A fresh folder under a name that starts with a dot, which the clean-up of stale folders
// never takes: "base/.temp_slp-new-XXXXXX". Returns its name, or "" with errno set.
QByteArray MakeUnlistedFolder(int baseFd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            QByteArrayLiteral(".temp_slp-new-") +
            QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        if (::mkdirat(baseFd, name.constData(), S_IRWXU) == 0) return name;
        if (errno != EEXIST) return QByteArray();
    }
    errno = EEXIST;
    return QByteArray();
}

// Gives the folder its working name without ever replacing anything of that name.
bool RenameIntoPlace(int baseFd, const QByteArray& from, const QByteArray& to) {
    if (::renameat2(baseFd, from.constData(), baseFd, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Without that kind of rename: a folder can only replace an empty folder, which held
    // nothing of anyone's.
    struct stat info {};
    if (::fstatat(baseFd, to.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(baseFd, from.constData(), baseFd, to.constData()) == 0;
}

// The working names to try, in order: temp_slp001..temp_slp999, then (anyone may plant the
// 999 names in a shared base folder) a few random "temp_slp-XXXXXX".
QByteArray WorkingName(int attempt) {
    if (attempt < 999) return "temp_slp" + QByteArray::number(attempt + 1).rightJustified(3, '0');
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name("temp_slp-");
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

} // namespace

bool FolderExists(const QString& path) {
    QString trimmed = path;
    while (trimmed.startsWith(u' ')) trimmed.remove(0, 1);
    while (trimmed.endsWith(u' ')) trimmed.chop(1);
    struct stat info {};
    return !trimmed.isEmpty() && ::stat(NativePath(trimmed).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

IoResult MakeNumberedFolder(const QString& baseFolder, const QString& base, TrailingSlash slash,
                            QString& made) {
    if (baseFolder.isEmpty()) return IoResult::FromErrno(ENOENT);
    const QString stem = WithoutTrailingSlashes(baseFolder) + u'/' + base;
    for (int k = 1; k <= 999; ++k) {
        const QString candidate = stem + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
        const QByteArray native = NativePath(candidate);
        struct stat info {};
        // Anything of that name, a dangling link included, makes the number taken.
        if (::lstat(native.constData(), &info) == 0) continue;
        if (::mkdir(native.constData(), S_IRWXU) == 0) {
            made = slash == TrailingSlash::With ? candidate + u'/' : candidate;
            return {};
        }
        // Someone took the name since the test: skip it rather than use what they made.
        if (errno != EEXIST) return IoResult::FromErrno(errno);
    }
    return IoResult::FromErrno(EEXIST);
}

IoResult MakeNumberedFolder(const QString& base, TrailingSlash slash, QString& made) {
    return MakeNumberedFolder(TempBaseFolder(), base, slash, made);
}

MessageTempFolder::MessageTempFolder(QString baseFolder) : baseFolder_(std::move(baseFolder)) {}

MessageTempFolder::MessageTempFolder(const TempBase& base)
    : baseFolder_(base.folder), tmpdirRefused_(base.tmpdirNotUtf8), onDisk_(base.onDisk) {}

MessageTempFolder::MessageTempFolder() : MessageTempFolder(ChooseTempBase()) {}

MessageTempFolder::~MessageTempFolder() {
    RemoveMsgTempFolder();
}

IoResult MessageTempFolder::MakeMsgTempFolder() {
    // A folder left by a stopped operation may still hold plaintext: do not leave it behind.
    RemoveMsgTempFolder();
    path_.clear();
    if (baseFolder_.isEmpty()) return IoResult::FromErrno(ENOENT);
    const QString base = WithoutTrailingSlashes(baseFolder_);
    outside::UniqueFd baseFd(
        ::open(NativePath(base.isEmpty() ? QStringLiteral("/") : base).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd) return IoResult::FromErrno(errno);
    const QByteArray unlisted = MakeUnlistedFolder(baseFd.get());
    if (unlisted.isEmpty()) return IoResult::FromErrno(errno);
    outside::UniqueFd folder(::openat(baseFd.get(), unlisted.constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    int refused = 0;
    if (!folder || ::fstat(folder.get(), &info) != 0)
        refused = errno;
    else if (info.st_uid != ::geteuid())
        refused = EPERM; // someone else's folder took the unlisted name's place
    else if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
        refused = errno;
    if (refused != 0) {
        ::unlinkat(baseFd.get(), unlisted.constData(), AT_REMOVEDIR);
        return IoResult::FromErrno(refused);
    }
    constexpr int kNamesToTry = 999 + 10;
    int error = EEXIST; // every name taken
    for (int attempt = 0; attempt < kNamesToTry; ++attempt) {
        const QByteArray name = WorkingName(attempt);
        struct stat taken {};
        // Anything of that name, a dangling link included, makes the number taken.
        if (::fstatat(baseFd.get(), name.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
        if (RenameIntoPlace(baseFd.get(), unlisted, name)) {
            lock_ = std::move(folder);
            path_ = base + u'/' + QFile::decodeName(name) + u'/';
            created_ = true;
            device_ = info.st_dev;
            inode_ = info.st_ino;
            return {};
        }
        error = errno;
        if (error != EEXIST && error != ENOTEMPTY && error != ENOTDIR) break;
    }
    ::unlinkat(baseFd.get(), unlisted.constData(), AT_REMOVEDIR);
    return IoResult::FromErrno(error);
}

void MessageTempFolder::RemoveMsgTempFolder() {
    if (!created_) return;
    created_ = false;
    const outside::UniqueFd held = std::move(lock_);
    const QByteArray native = NativePath(WithoutTrailingSlashes(path_));
    outside::UniqueFd folder(
        ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder || ::fstat(folder.get(), &info) != 0) return;
    // A folder put in place of ours is left alone.
    if (info.st_dev != device_ || info.st_ino != inode_) return;
    RemoveContents(folder.get());
    folder.close();
    ::rmdir(native.constData());
}

namespace {

// Temporary folder names: "temp_slp" and three digits, or "temp_slp-" and six characters.
bool IsTempFolderName(const char* name) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(name, "temp_slp", 8) != 0) return false;
    if (length == 11)
        return std::isdigit(static_cast<unsigned char>(name[8])) &&
               std::isdigit(static_cast<unsigned char>(name[9])) &&
               std::isdigit(static_cast<unsigned char>(name[10]));
    return length == 15 && name[8] == '-';
}

// Overwrites every regular file below the open folder, so that what a killed run left there
// is gone before the folder is removed.
void OverwriteContents(Utilpack& utilpack, const QString& folderPath, int folderFd) {
    ForEachEntry(folderFd, [&](const char* name, const struct stat& info) {
        if (!S_ISREG(info.st_mode)) return;
        try {
            (void)OverwriteFile(utilpack, folderPath + u'/' + QFile::decodeName(name), 1,
                                ReadOnlyFiles::MakeWritable, ClusterSlack::Leave);
        } catch (...) {
            // Without the utility library the files can only be deleted.
        }
    });
}

} // namespace

int RemoveStaleTempFolders(Utilpack& utilpack, const QString& baseFolder) {
    constexpr std::time_t kYoungestStale = 10; // seconds
    const QString base = WithoutTrailingSlashes(baseFolder);
    outside::UniqueFd baseFd(
        ::open(NativePath(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd) return 0;
    int removed = 0;
    ForEachEntry(baseFd.get(), [&](const char* name, const struct stat& entry) {
        if (!S_ISDIR(entry.st_mode) || !IsTempFolderName(name)) return;
        outside::UniqueFd folder(
            ::openat(baseFd.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!folder || ::fstat(folder.get(), &info) != 0) return;
        if (info.st_uid != ::getuid()) return;
        if (std::time(nullptr) - info.st_mtime < kYoungestStale) return;
        // A folder another run holds is in use; ours only when nobody holds it.
        if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) return;
        OverwriteContents(utilpack, base + u'/' + QFile::decodeName(name), folder.get());
        RemoveContents(folder.get());
        if (::unlinkat(baseFd.get(), name, AT_REMOVEDIR) == 0) ++removed;
    });
    return removed;
}
