/*
 * Performs file work on POSIX descriptors for Qt paths: whole-file reads and writes, line reading,
 * overwrite, deletion, temporary names and staged replacement. Paths become native bytes through
 * QFile::encodeName, and descriptors are opened close-on-exec. HeldFile keeps a created file and
 * its folder open, so later writes, reads, syncs and renames go through descriptors. StagedFile
 * builds on it: Create makes a hidden name beside the target, the caller fills file(), and Commit
 * or CommitWithoutReplacing moves it into place, while the destructor unlinks whatever is still
 * staged. ReplaceFile and SaveAsNewFile run that sequence in that order.
 */
#include "files/FileIo.h"

#include "PosixIo.h"
#include "bindings/Utilpack.h"
#include "files/TempBase.h"
#include "files/TempFolders.h"
#include "secret/Wipe.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

outside::UniqueFd OpenFile(const QString& path, int flags, mode_t mode = 0) {
    // O_CLOEXEC is added to every open so the descriptor does not pass into a started program;
    // mode matters only when O_CREAT creates the file.
    return outside::UniqueFd(::open(NativePath(path).constData(), flags | O_CLOEXEC, mode));
}

// Creates or truncates path and writes the parts in order. A file it creates is the owner's
// alone: it holds a temporary copy of a message.
IoResult WriteParts(const QString& path, std::initializer_list<const QByteArray*> parts) {
    // 0600 applies only to a file this call creates; an existing file keeps its mode but is
    // truncated before anything is written, so a failed write leaves it short.
    outside::UniqueFd file = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!file) return IoResult::FromErrno(errno);
    for (const QByteArray* part : parts) {
        if (const int error =
                outside::WriteAll(file.get(), part->constData(), std::size_t(part->size())))
            return IoResult::FromErrno(error);
    }
    // A failed close can be the first report of a full disk on some file systems.
    if (const int error = file.close()) return IoResult::FromErrno(error);
    return {};
}

bool StatPath(const QString& path, struct stat& info) {
    // An empty path is answered false without calling stat.
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &info) == 0;
}

// Gives the owner write permission to a file that lacks it; true when it has it afterwards.
// A link is left alone: chmod would change the file it points to, wherever that is.
bool ClearReadOnly(const QString& path) {
    struct stat info {};
    // lstat, not stat, so that S_ISLNK can see the link itself.
    if (path.isEmpty() || ::lstat(NativePath(path).constData(), &info) != 0 ||
        S_ISLNK(info.st_mode))
        return false;
    if (info.st_mode & S_IWUSR) return true;
    // 07777 keeps the permission, set-id and sticky bits and drops the type bits; for example
    // st_mode 0100444 becomes 0444 | 0200 = 0644.
    return ::chmod(NativePath(path).constData(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

// Collects the lines of a text file as ReadTextLines describes them.
class LineCollector {
  public:
    // most at 0 or below means no limit on the line count (see endLine).
    LineCollector(EmptyLines empty, int most)
        : skipEmpty_(empty == EmptyLines::Skip), most_(most) {}

    // Feeds bytes; false once enough lines have been collected.
    bool feed(const char* data, qint64 size) {
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            // LF right after CR completes the CR LF pair that already ended the line.
            const bool pairedLineFeed = afterCarriageReturn_ && c == '\n';
            // The flag is read before it is overwritten, and it is a member, so a CR that ends one
            // chunk still pairs with an LF that starts the next. For "a\r\nb": "a" is collected,
            // CR ends it, LF is skipped, "b" waits for finish.
            afterCarriageReturn_ = c == '\r';
            if (pairedLineFeed) continue;
            if (c != '\r') {
                line_.append(c);
                continue;
            }
            // Stopping here discards the rest of the chunk; ReadTextLines then skips finish, so no
            // partial line is added.
            if (!endLine()) return false;
        }
        return true;
    }
    // A last line without a line break still counts.
    void finish() {
        // Input ending in CR leaves line_ empty, so no extra empty line is counted.
        if (!line_.isEmpty()) endLine();
    }
    const QByteArray& result() const { return result_; }
    int count() const { return count_; }

  private:
    bool endLine() {
        if (!(skipEmpty_ && line_.isEmpty())) {
            ++count_;
            // A kept empty line still reaches here while result_ is empty, so it is counted and
            // leaves result_ empty; "", "x" with Keep gives count 2 and text "x", with no leading
            // separator.
            if (result_.isEmpty()) {
                result_ = line_;
            } else {
                result_ += "\r\n";
                result_ += line_;
            }
        }
        line_.clear();
        // With most 2, the second line makes count_ 2, and 2 < 2 is false, so collection stops.
        return most_ <= 0 || count_ < most_;
    }

    bool skipEmpty_;
    int most_;
    bool afterCarriageReturn_ = false;
    QByteArray line_;
    QByteArray result_;
    int count_ = 0;
};

} // namespace

outside::UniqueFd OpenRegularFile(const QString& path, struct stat* info) {
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; fstat on the descriptor
    // then describes the very file opened, not whatever the path names later.
    outside::UniqueFd file = OpenFile(path, O_RDONLY | O_NONBLOCK);
    struct stat own {};
    struct stat& status = info != nullptr ? *info : own;
    if (!file || ::fstat(file.get(), &status) != 0) return outside::UniqueFd();
    if (!S_ISREG(status.st_mode)) {
        // errno is set so that callers can report it through IoResult::FromErrno(errno); after a
        // failed open or fstat it still holds that call's error.
        errno = S_ISDIR(status.st_mode) ? EISDIR : EPERM;
        return outside::UniqueFd();
    }
    // Regular files never block; the flag goes so that reads behave as usual all the same.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

IoResult ReadFileToString(const QString& path, QByteArray& data, qint64 limit) {
    struct stat info {};
    outside::UniqueFd file = OpenRegularFile(path, &info);
    if (!file) return IoResult::FromErrno(errno);
    const qint64 length = info.st_size;
    // limit 0 on a 40-byte file reads 40; limit 100 reads 40 of a 40-byte file and 100 of a
    // 1000-byte one. Bytes added after fstat are not read.
    const qint64 wanted = (limit >= 1 && limit < length) ? limit : length;
    QByteArray buffer(wanted, Qt::Uninitialized);
    const qint64 got = outside::ReadFull(file.get(), buffer.data(), std::size_t(wanted));
    if (got < 0) return IoResult::FromErrno(errno);
    // The file may have shrunk since fstat: keep what was really there.
    buffer.truncate(got);
    // data is assigned only here, so every failure above leaves it as it was.
    data = std::move(buffer);
    return {};
}

IoResult AppendFileToString(const QString& path, QByteArray& data, qint64 extra, qint64 most) {
    struct stat info {};
    outside::UniqueFd file = OpenRegularFile(path, &info);
    if (!file) return IoResult::FromErrno(errno);
    const qsizetype start = data.size();
    // With a limit, one byte beyond it is asked for: its arrival shows the file is too large,
    // however it has grown since it was looked at.
    const qint64 length = most > 0 ? most + 1 : qint64(info.st_size);
    // extra adds spare capacity, so the caller can append up to extra bytes later without data
    // being moved again.
    const qint64 room = start + length + std::max<qint64>(extra, 0);
    // Fresh storage of the whole size: growing in place could move the bytes and free the old
    // block unwiped.
    QByteArray grown;
    grown.reserve(room);
    // The old bytes are copied into the new block and the old storage goes to Wipe before the swap
    // hands data the new block.
    grown.append(data.constData(), start);
    Wipe(data);
    data.swap(grown);
    // The resize stays within the reserved capacity, so the block reserved above keeps the bytes.
    data.resize(start + length);
    const qint64 got = outside::ReadFull(file.get(), data.data() + start, std::size_t(length));
    // A read error takes priority; otherwise more than most bytes means EFBIG.
    const int error = got < 0 ? errno : most > 0 && got > most ? EFBIG : 0;
    // On failure the bytes read so far are cleared with explicit_bzero before truncating, so they
    // do not stay in the spare capacity.
    if (error != 0) {
        ::explicit_bzero(data.data() + start, std::size_t(length));
        data.truncate(start);
        return IoResult::FromErrno(error);
    }
    // The file may have shrunk since fstat: keep what was really there.
    data.truncate(start + got);
    return {};
}

IoResult WriteStringsToFile(const QByteArray& first, const QString& path,
                            const QByteArray& second) {
    // The check comes before WriteParts, so an empty first neither creates nor truncates the file.
    if (first.isEmpty()) return IoResult::Failure(ENODATA, QStringLiteral("Nothing to write."));
    return WriteParts(path, {&first, &second});
}

IoResult WriteStringsToFile(const QByteArray& first, HeldFile& file, const QByteArray& second) {
    if (first.isEmpty()) return IoResult::Failure(ENODATA, QStringLiteral("Nothing to write."));
    return file.Rewrite({&first, &second});
}

IoResult ReadTextLines(const QString& path, TextLines& lines, EmptyLines empty, int most,
                       qint64 byteLimit) {
    // lines is reset first, so every failure return below leaves it empty.
    lines = TextLines();
    outside::UniqueFd file = OpenRegularFile(path);
    if (!file) return IoResult::FromErrno(errno);

    LineCollector collector(empty, most);
    constexpr qint64 chunkSize = 65536;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    // -1 stands for no byte limit. With byteLimit 100000: the first read asks 65536, leaving
    // 34464; the second asks 34464, leaving 0, which ends the loop.
    qint64 remaining = byteLimit > 0 ? byteLimit : -1;
    bool more = true;
    while (more && remaining != 0) {
        const qint64 want = remaining < 0 ? chunkSize : std::min(chunkSize, remaining);
        const qint64 got = outside::ReadFull(file.get(), chunk.data(), std::size_t(want));
        if (got < 0) return IoResult::FromErrno(errno);
        if (got == 0) break;
        if (remaining > 0) remaining -= got;
        more = collector.feed(chunk.constData(), got);
    }
    // When the byte limit cuts a line, finish still adds the partial line. When the line count
    // stopped reading, finish is skipped.
    if (more) collector.finish();
    lines = {collector.result(), collector.count()};
    return {};
}

IoResult WriteTextFile(const QByteArray& text, const QString& path) {
    // For text "a\r\n", the file holds "a\r\n\r\n"; ReadTextLines with Keep gives "a" and "", so
    // the text is "a\r\n" again, with count 2.
    static const QByteArray lineEnd("\r\n");
    return WriteParts(path, {&text, &lineEnd});
}

IoResult OverwriteFile(Utilpack& utilpack, const QString& path, int passes, ReadOnlyFiles readOnly,
                       ClusterSlack slack) {
    struct stat info {};
    // FileExists excludes folders, so a folder is reported as ENOENT too.
    if (!FileExists(path) || !StatPath(path, info)) return IoResult::FromErrno(ENOENT);
    // ClearReadOnly is tried only when the owner write bit is missing and MakeWritable was asked
    // for; otherwise the result is EACCES.
    if (!(info.st_mode & S_IWUSR) &&
        !(readOnly == ReadOnlyFiles::MakeWritable && ClearReadOnly(path)))
        return IoResult::FromErrno(EACCES);

    DriveSpace drive;
    int alignFlag = 0;
    if (slack == ClusterSlack::Overwrite) {
        // An unknown unit leaves the cluster size at -1, which the library takes as none.
        (void)DriveClusterSize(QFileInfo(path).absolutePath(), drive);
        // alignFlag is 1 even when the cluster size stayed unknown.
        alignFlag = 1;
    }
    // An OutsideLibraryError becomes a failure with error number 0 and the exception's message; a
    // nonzero library status becomes EIO with the status in the text.
    try {
        if (const int status = utilpack.overwriteFile(path, passes, alignFlag, drive.clusterSize))
            return IoResult::Failure(
                EIO, QStringLiteral("Overwrite failed with status %1.").arg(status));
        return {};
    } catch (const OutsideLibraryError& error) {
        return IoResult::Failure(0, error.message());
    }
}

IoResult KillFile(const QString& path, ReadOnlyFiles readOnly, int retryWaitMs) {
    // A path that is missing, or that names a folder, succeeds without unlink being called.
    if (!FileExists(path)) return {};
    if (readOnly == ReadOnlyFiles::MakeWritable) ClearReadOnly(path);
    const QByteArray native = NativePath(path);
    constexpr int attempts = 4;
    int error = 0;
    // With the default 500 ms, four attempts sleep at most three times: 1.5 s in all.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (::unlink(native.constData()) == 0) return {};
        error = errno;
        // The unlink failed, but the file is gone anyway, so the result is success.
        if (!FileExists(path)) return {};
        if (attempt < attempts && retryWaitMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(retryWaitMs));
    }
    return IoResult::FromErrno(error);
}

bool FileExists(const QString& path) {
    struct stat info {};
    // stat follows links, so a link to nothing counts as absent.
    return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

IoResult NewTempFileName(Utilpack& utilpack, const QString& folder, const QString& prefix,
                         const QString& extension, QString& name, int waitMs) {
    name.clear();
    // Exactly one trailing separator.
    QString base = folder;
    // "/tmp//" becomes "/tmp/"; an empty folder stays empty, and FolderExists("") decides.
    if (!base.isEmpty()) {
        while (base.endsWith(u'/')) base.chop(1);
        base += u'/';
    }
    if (!FolderExists(base))
        return IoResult::Failure(ENOENT, base + QStringLiteral(" does not exist."));
    // "txt" becomes ".txt"; an empty extension becomes ".".
    const QString dottedExtension =
        extension.startsWith(u'.') ? extension : QStringLiteral(".") + extension;

    // The first of prefix01..prefix99 that can be created now.
    QString candidate;
    try {
        for (int k = 1; k <= 99; ++k) {
            // The number is two digits, zero-padded: prefix "tmp", k 7, extension ".bin" in
            // "/tmp/" gives "/tmp/tmp07.bin".
            candidate = base + prefix + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) +
                        dottedExtension;
            // Only a result of exactly 1 counts. The name is tested, not created, so another
            // process can take it before the caller does.
            if (utilpack.newFileCreatable(candidate) == 1) {
                if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
                name = candidate;
                return {};
            }
        }
    } catch (const OutsideLibraryError& error) {
        return IoResult::Failure(0, error.message());
    }
    // candidate here is the last name tried, the one numbered 99.
    return IoResult::Failure(EEXIST, QStringLiteral("On 99th attempt, ") + candidate +
                                         QStringLiteral(" was not creatable."));
}

QString DescriptorPath(int fd) {
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

bool SameFile(const QString& first, const QString& second) {
    struct stat a {};
    struct stat b {};
    // Either path missing gives false.
    return StatPath(first, a) && StatPath(second, b) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

IoResult HeldFile::Create(int folderFd, const QString& folderPath, const QString& name,
                          mode_t mode) {
    // Forget runs first, so a failure below leaves the object holding nothing.
    Forget();
    // The folder descriptor is duplicated, so the HeldFile owns its own copy whatever the caller
    // does with folderFd.
    outside::UniqueFd folder(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!folder) return IoResult::FromErrno(errno);
    outside::UniqueFd file(::openat(folderFd, NativePath(name).constData(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file) return IoResult::FromErrno(errno);
    // Members are set only after both descriptors are valid.
    folder_ = std::move(folder);
    file_ = std::move(file);
    name_ = name;
    path_ = folderPath.endsWith(u'/') ? folderPath + name : folderPath + u'/' + name;
    return {};
}

IoResult HeldFile::Rewrite(std::initializer_list<const QByteArray*> parts) {
    if (!file_) return IoResult::FromErrno(EBADF);
    // The seek is needed because the shared offset stays where earlier writes or ReadAll left it;
    // writing from there would leave a hole before the data.
    if (::ftruncate(file_.get(), 0) != 0 || ::lseek(file_.get(), 0, SEEK_SET) != 0)
        return IoResult::FromErrno(errno);
    for (const QByteArray* part : parts) {
        if (const int error =
                outside::WriteAll(file_.get(), part->constData(), std::size_t(part->size())))
            return IoResult::FromErrno(error);
    }
    return {};
}

IoResult HeldFile::ReadAll(QByteArray& data, qint64 limit) const {
    struct stat info {};
    // The seek to the start moves the same offset that Rewrite uses; limit works as in
    // ReadFileToString, and a shorter read is truncated.
    if (!file_ || ::fstat(file_.get(), &info) != 0 || ::lseek(file_.get(), 0, SEEK_SET) != 0)
        return IoResult::FromErrno(file_ ? errno : EBADF);
    const qint64 length = info.st_size;
    const qint64 wanted = (limit >= 1 && limit < length) ? limit : length;
    QByteArray buffer(wanted, Qt::Uninitialized);
    const qint64 got = outside::ReadFull(file_.get(), buffer.data(), std::size_t(wanted));
    if (got < 0) return IoResult::FromErrno(errno);
    buffer.truncate(got);
    data = std::move(buffer);
    return {};
}

qint64 HeldFile::size() const {
    struct stat info {};
    return file_ && ::fstat(file_.get(), &info) == 0 ? qint64(info.st_size) : -1;
}

IoResult HeldFile::Sync() const {
    if (!file_ || ::fsync(file_.get()) != 0) return IoResult::FromErrno(file_ ? errno : EBADF);
    return {};
}

bool HeldFile::StillNamed() const {
    struct stat own {};
    struct stat named {};
    // file_ is checked first, so a closed file never reaches fstatat. AT_SYMLINK_NOFOLLOW makes a
    // link at the name compare as the link itself, so it never matches.
    return file_ && ::fstat(file_.get(), &own) == 0 &&
           ::fstatat(folder_.get(), NativePath(name_).constData(), &named, AT_SYMLINK_NOFOLLOW) ==
               0 &&
           own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

IoResult HeldFile::Unlink() {
    int error = 0;
    // A name that now belongs to another file is left alone and the call succeeds; the descriptors
    // are closed either way.
    if (StillNamed() && ::unlinkat(folder_.get(), NativePath(name_).constData(), 0) != 0)
        error = errno;
    Forget();
    return error == 0 ? IoResult() : IoResult::FromErrno(error);
}

void HeldFile::Forget() {
    // Only the descriptors and names are dropped; nothing on disk is removed.
    file_.close();
    folder_.close();
    path_.clear();
    name_.clear();
}

IoResult CreateTempFile(Utilpack& utilpack, int folderFd, const QString& folderPath,
                        const QString& prefix, const QString& extension, HeldFile& file,
                        int waitMs) {
    file.Forget();
    // base always ends in exactly one '/', so an empty folderPath becomes "/".
    QString base = folderPath;
    while (base.endsWith(u'/')) base.chop(1);
    base += u'/';
    const QString dottedExtension =
        extension.startsWith(u'.') ? extension : QStringLiteral(".") + extension;
    QString candidate;
    try {
        for (int k = 1; k <= 99; ++k) {
            const QString name =
                prefix + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) + dottedExtension;
            candidate = base + name;
            if (utilpack.newFileCreatable(candidate) != 1) continue;
            // base already ends in '/', so path_ is joined without a second separator.
            const IoResult created = file.Create(folderFd, base, name);
            // A name taken since the test is skipped, never opened.
            if (created.errorNumber() == EEXIST) continue;
            if (!created) return created;
            if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            return {};
        }
    } catch (const OutsideLibraryError& error) {
        return IoResult::Failure(0, error.message());
    }
    return IoResult::Failure(EEXIST, QStringLiteral("On 99th attempt, ") + candidate +
                                         QStringLiteral(" was not creatable."));
}

OutputPlace CheckOutputPlace(const QString& path) {
    const QByteArray native = NativePath(path);
    struct stat info {};
    // A failed lstat, usually nothing at the path, counts as usable: a new file goes there.
    if (::lstat(native.constData(), &info) != 0) return OutputPlace::Usable;
    if (S_ISREG(info.st_mode)) return OutputPlace::Usable;
    if (!S_ISLNK(info.st_mode)) return OutputPlace::NotAFile;
    struct stat folder {};
    const QByteArray folderNative = NativePath(QFileInfo(path).absolutePath());
    // For example, a link owned by uid 1001 in a 1777 folder owned by root, looked at by uid 1000,
    // is ForeignLink.
    if (::stat(folderNative.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
        (folder.st_mode & S_IWOTH) && info.st_uid != ::geteuid() && info.st_uid != folder.st_uid)
        return OutputPlace::ForeignLink;
    // A link counts as what it leads to; a link to nothing is refused.
    struct stat target {};
    return ::stat(native.constData(), &target) == 0 && S_ISREG(target.st_mode)
               ? OutputPlace::Usable
               : OutputPlace::NotAFile;
}

IoResult OutputPlaceFailure(OutputPlace place) {
    switch (place) {
    case OutputPlace::Usable:
        break;
    case OutputPlace::NotAFile:
        return IoResult::Failure(EEXIST, QStringLiteral("It exists and is not a regular file, so "
                                                        "it is not replaced."));
    case OutputPlace::ForeignLink:
        return IoResult::Failure(
            EACCES, QStringLiteral("It is a link that another user put in a folder open to "
                                   "everyone, so it is not followed."));
    }
    return {};
}

StagedFile::StagedFile(QString finalPath, Links links)
    : final_(std::move(finalPath)), links_(links) {
    // With Links::Replace no check is made and place_ stays Usable.
    if (links != Links::Follow) return;
    place_ = CheckOutputPlace(final_);
    struct stat info {};
    if (place_ == OutputPlace::Usable && ::lstat(NativePath(final_).constData(), &info) == 0 &&
        S_ISLNK(info.st_mode)) {
        // canonicalFilePath resolves every link and gives "" on failure, which keeps the original
        // path; the staged file is then made in the target's folder.
        const QString target = QFileInfo(final_).canonicalFilePath();
        if (!target.isEmpty()) final_ = target;
    }
}

StagedFile::~StagedFile() {
    (void)staged_.Unlink();
}

IoResult StagedFile::Create() {
    if (place_ != OutputPlace::Usable) return OutputPlaceFailure(place_);
    const QString folderPath = QFileInfo(final_).absolutePath();
    outside::UniqueFd folder(
        ::open(NativePath(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return IoResult::FromErrno(errno);
    // fstatat with AT_SYMLINK_NOFOLLOW: under Replace a link at the final name is not regular, so
    // its mode is not copied.
    const QByteArray finalName = NativePath(QFileInfo(final_).fileName());
    struct stat earlier {};
    const bool exists =
        ::fstatat(folder.get(), finalName.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0;
    // Only a regular file already at the final name counts as being replaced.
    const bool replacing = exists && S_ISREG(earlier.st_mode);
    // A path the user named may be replaced only when it is a file: never a device, a FIFO, a
    // folder or a link to nothing, which a renamed file would take the place of.
    if (links_ == Links::Follow && exists && !replacing)
        return OutputPlaceFailure(OutputPlace::NotAFile);
    // Each try draws 32 random bits as 8 hex digits; 0x1a2b gives ".sealpost-00001a2b.part".
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            QStringLiteral(".sealpost-%1.part")
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // 0666 is reduced by the process umask when the file is created.
        const IoResult created = staged_.Create(folder.get(), folderPath, candidate, 0666);
        if (created) {
            // fchmod copies the replaced file's bits exactly, umask aside; its failure is ignored.
            if (replacing) (void)::fchmod(staged_.fd(), earlier.st_mode & 07777);
            return {};
        }
        // Only a name collision is retried; any other error ends the attempt.
        if (created.errorNumber() != EEXIST) return created;
    }
    return IoResult::FromErrno(EEXIST);
}

namespace {

IoResult SwappedFailure() {
    return IoResult::Failure(EBUSY, QStringLiteral("Another file was put in its place while it "
                                                   "was written, so it is not put in place."));
}

} // namespace

IoResult StagedFile::Commit() {
    // Syncing before the rename means the final name never leads to data that is not yet on disk.
    if (IoResult synced = Sync(); !synced) return synced;
    // Only the file written may take the final name: never what someone put at the staged name.
    if (!staged_.StillNamed()) return SwappedFailure();
    const QByteArray finalName = NativePath(QFileInfo(final_).fileName());
    // rename replaces an existing final name in one step; when it fails, staged_ stays held and
    // the destructor removes it.
    if (::renameat(staged_.folderFd(), NativePath(staged_.name()).constData(), staged_.folderFd(),
                   finalName.constData()) != 0)
        return IoResult::FromErrno(errno);
    struct stat own {};
    struct stat named {};
    // After the rename, the final name must lead to the written file itself, otherwise the result
    // is a failure.
    const bool placed =
        ::fstat(staged_.fd(), &own) == 0 &&
        ::fstatat(staged_.folderFd(), finalName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        own.st_dev == named.st_dev && own.st_ino == named.st_ino;
    // Forget runs whether placed or not, so the destructor cannot unlink the name that now belongs
    // to the final file.
    staged_.Forget();
    return placed ? IoResult() : SwappedFailure();
}

IoResult StagedFile::CommitWithoutReplacing(const QString& target) {
    const int folder = staged_.folderFd();
    const QByteArray from = NativePath(staged_.name());
    const QByteArray to = NativePath(target);
    // RENAME_NOREPLACE fails with EEXIST when target exists.
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) != 0) {
        // linkat also gives EEXIST for an existing target, so SaveAsNewFile's retry works on
        // either path.
        if (errno != EINVAL && errno != ENOSYS) return IoResult::FromErrno(errno);
        // A file system without that kind of rename: a hard link cannot replace anything either.
        if (::linkat(folder, from.constData(), folder, to.constData(), 0) != 0)
            return IoResult::FromErrno(errno);
        ::unlinkat(folder, from.constData(), 0);
    }
    // The staged name has been moved or removed, so nothing is left for the destructor.
    staged_.Forget();
    return {};
}

IoResult ReplaceFile(const QString& path, const QByteArray& content, StagedFile::Links links) {
    StagedFile file(path, links);
    // Each step runs only after the one before it has succeeded; on any failure the destructor
    // removes the staged file, and the old file is untouched.
    IoResult result = file.Create();
    if (result) result = file.file().Rewrite({&content});
    if (result) result = file.Commit();
    return result;
}

namespace {

// The n-th name to try for a new file: the name itself, then "name (2).ext", "name (3).ext", ...
// A name longer than the folder's file system takes (limit bytes on disk, the number counted
// in) loses characters at the end of its stem, whole characters only, and keeps its extension.
QString NumberedName(const QString& name, int n, qsizetype limit) {
    // n 1 adds nothing; n 3 adds " (3)".
    const QString number = n == 1 ? QString() : QStringLiteral(" (%1)").arg(n);
    // stem, cut to whole characters, then the end.
    const auto fitted = [&](QString stem, const QString& end) {
        // Lengths are counted in encodeName bytes. With limit 255 and "report.pdf" at n 2, the end
        // " (2).pdf" takes 8, leaving 247, so "report (2).pdf" fits.
        const qsizetype room = limit - QFile::encodeName(end).size();
        // A low surrogate at the end is half of a pair, so both halves are chopped together.
        while (!stem.isEmpty() && QFile::encodeName(stem).size() > room)
            stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
        return stem.isEmpty() ? QString() : stem + end;
    };
    // dot > 0, so a name such as ".profile" has no extension and is cut as a whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // When the extension leaves no room, fitted gives "" and the whole name is fitted instead.
    if (dot > 0)
        if (QString kept = fitted(name.left(dot), number + name.mid(dot)); !kept.isEmpty())
            return kept;
    // An extension that leaves no room for the stem is no extension but part of the name.
    return fitted(name, number);
}

// The longest file name, in bytes, that the file system of folder takes.
qsizetype NameLimit(const QString& folder) {
    // pathconf gives -1 on error or when there is no limit, so 0 or below falls back to NAME_MAX.
    const long limit = ::pathconf(NativePath(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX);
}

} // namespace

IoResult SaveAsNewFile(const QString& folder, const QString& name, const QByteArray& content,
                       QString& path) {
    path.clear();
    // Links::Replace skips CheckOutputPlace, and the final name is used as given, so the staged
    // file lands in folder itself.
    StagedFile staged(folder + QLatin1Char('/') + name, StagedFile::Links::Replace);
    if (IoResult created = staged.Create(); !created) return created;
    if (IoResult written = staged.file().Rewrite({&content}); !written) return written;
    // Syncing once before any name is tried means CommitWithoutReplacing needs no sync of its own.
    if (IoResult synced = staged.Sync(); !synced) return synced;
    constexpr int kMostNames = 1000;
    const qsizetype limit = NameLimit(folder);
    // Up to 1000 names are tried in order; EEXIST moves on to the next one, and any other failure
    // stops.
    for (int n = 1; n <= kMostNames; ++n) {
        const QString candidate = NumberedName(name, n, limit);
        const IoResult renamed = staged.CommitWithoutReplacing(candidate);
        if (renamed.errorNumber() == EEXIST) continue;
        if (!renamed) return renamed;
        path = folder + QLatin1Char('/') + candidate;
        return {};
    }
    // With all 1000 names taken, the destructor removes the staged file.
    return IoResult::FromErrno(EEXIST);
}
