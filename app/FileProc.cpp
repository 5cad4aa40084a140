#include "FileProc.h"

#include "DiskProc.h"
#include "PosixIo.h"
#include "folder.h"
#include "outside/Utilpack.h"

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

QString SystemErrorText(int errorNumber) {
    char buffer[256] = {};
    // The GNU variant returns a pointer to the text, which need not be buffer.
    return QString::fromLocal8Bit(::strerror_r(errorNumber, buffer, sizeof buffer));
}

namespace {

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

outside::UniqueFd OpenFile(const QString& path, int flags, mode_t mode = 0) {
    return outside::UniqueFd(::open(NativePath(path).constData(), flags | O_CLOEXEC, mode));
}

// Creates or truncates path and writes the parts in order. A file it creates is the owner's
// alone: it holds a temporary copy of a message.
IoResult WriteParts(const QString& path, std::initializer_list<const QByteArray*> parts) {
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
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &info) == 0;
}

// Gives the owner write permission to a file that lacks it; true when it has it afterwards.
// A link is left alone: chmod would change the file it points to, wherever that is.
bool ClearReadOnly(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(NativePath(path).constData(), &info) != 0 ||
        S_ISLNK(info.st_mode))
        return false;
    if (info.st_mode & S_IWUSR) return true;
    return ::chmod(NativePath(path).constData(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

// Collects the lines of a text file as ReadTextLines describes them.
class LineCollector {
  public:
    LineCollector(EmptyLines empty, int most)
        : skipEmpty_(empty == EmptyLines::Skip), most_(most) {}

    // Feeds bytes; false once enough lines have been collected.
    bool feed(const char* data, qint64 size) {
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            // LF right after CR completes the CR LF pair that already ended the line.
            const bool pairedLineFeed = afterCarriageReturn_ && c == '\n';
            afterCarriageReturn_ = c == '\r';
            if (pairedLineFeed) continue;
            if (c != '\r') {
                line_.append(c);
                continue;
            }
            if (!endLine()) return false;
        }
        return true;
    }
    // A last line without a line break still counts.
    void finish() {
        if (!line_.isEmpty()) endLine();
    }
    const QByteArray& result() const { return result_; }
    int count() const { return count_; }

  private:
    bool endLine() {
        if (!(skipEmpty_ && line_.isEmpty())) {
            ++count_;
            if (result_.isEmpty()) {
                result_ = line_;
            } else {
                result_ += "\r\n";
                result_ += line_;
            }
        }
        line_.clear();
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
    outside::UniqueFd file = OpenFile(path, O_RDONLY | O_NONBLOCK);
    struct stat own {};
    struct stat& status = info != nullptr ? *info : own;
    if (!file || ::fstat(file.get(), &status) != 0) return outside::UniqueFd();
    if (!S_ISREG(status.st_mode)) {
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
    const qint64 wanted = (limit >= 1 && limit < length) ? limit : length;
    QByteArray buffer(wanted, Qt::Uninitialized);
    const qint64 got = outside::ReadFull(file.get(), buffer.data(), std::size_t(wanted));
    if (got < 0) return IoResult::FromErrno(errno);
    // The file may have shrunk since fstat: keep what was really there.
    buffer.truncate(got);
    data = std::move(buffer);
    return {};
}

IoResult AppendFileToString(const QString& path, QByteArray& data, qint64 extra) {
    struct stat info {};
    outside::UniqueFd file = OpenRegularFile(path, &info);
    if (!file) return IoResult::FromErrno(errno);
    const qsizetype start = data.size();
    const qint64 length = info.st_size;
    const qint64 room = start + length + std::max<qint64>(extra, 0);
    // Fresh storage of the whole size: growing in place could move the bytes and free the old
    // block unwiped.
    QByteArray grown;
    grown.reserve(room);
    grown.append(data.constData(), start);
    if (data.isDetached()) ::explicit_bzero(data.data(), std::size_t(start));
    data.swap(grown);
    data.resize(start + length);
    const qint64 got = outside::ReadFull(file.get(), data.data() + start, std::size_t(length));
    if (got < 0) {
        const int error = errno;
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
    if (first.isEmpty()) return IoResult::Failure(ENODATA, QStringLiteral("Nothing to write."));
    return WriteParts(path, {&first, &second});
}

IoResult ReadTextLines(const QString& path, TextLines& lines, EmptyLines empty, int most,
                       qint64 byteLimit) {
    lines = TextLines();
    outside::UniqueFd file = OpenRegularFile(path);
    if (!file) return IoResult::FromErrno(errno);

    LineCollector collector(empty, most);
    constexpr qint64 chunkSize = 65536;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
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
    if (more) collector.finish();
    lines = {collector.result(), collector.count()};
    return {};
}

IoResult WriteTextFile(const QByteArray& text, const QString& path) {
    static const QByteArray lineEnd("\r\n");
    return WriteParts(path, {&text, &lineEnd});
}

IoResult OverwriteFile(Utilpack& utilpack, const QString& path, int passes, ReadOnlyFiles readOnly,
                       ClusterSlack slack) {
    struct stat info {};
    if (!FileExists(path) || !StatPath(path, info)) return IoResult::FromErrno(ENOENT);
    if (!(info.st_mode & S_IWUSR) &&
        !(readOnly == ReadOnlyFiles::MakeWritable && ClearReadOnly(path)))
        return IoResult::FromErrno(EACCES);

    DriveSpace drive;
    int alignFlag = 0;
    if (slack == ClusterSlack::Overwrite) {
        // An unknown unit leaves the cluster size at -1, which the library takes as none.
        (void)DriveClusterSize(QFileInfo(path).absolutePath(), drive);
        alignFlag = 1;
    }
    try {
        if (const int status = utilpack.overwrite_file(path, passes, alignFlag, drive.clusterSize))
            return IoResult::Failure(
                EIO, QStringLiteral("Overwrite failed with status %1.").arg(status));
        return {};
    } catch (const OutsideLibraryError& error) {
        return IoResult::Failure(0, error.message());
    }
}

IoResult KillFile(const QString& path, ReadOnlyFiles readOnly, int retryWaitMs) {
    if (!FileExists(path)) return {};
    if (readOnly == ReadOnlyFiles::MakeWritable) ClearReadOnly(path);
    const QByteArray native = NativePath(path);
    constexpr int attempts = 4;
    int error = 0;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (::unlink(native.constData()) == 0) return {};
        error = errno;
        if (!FileExists(path)) return {};
        if (attempt < attempts && retryWaitMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(retryWaitMs));
    }
    return IoResult::FromErrno(error);
}

bool FileExists(const QString& path) {
    struct stat info {};
    return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

IoResult NewTempFileName(Utilpack& utilpack, const QString& folder, const QString& prefix,
                         const QString& extension, QString& name, int waitMs) {
    name.clear();
    // Exactly one trailing separator.
    QString base = folder;
    if (!base.isEmpty()) {
        while (base.endsWith(u'/')) base.chop(1);
        base += u'/';
    }
    if (!FolderExists(base))
        return IoResult::Failure(ENOENT, base + QStringLiteral(" does not exist."));
    const QString dottedExtension =
        extension.startsWith(u'.') ? extension : QStringLiteral(".") + extension;

    // The first of prefix01..prefix99 that can be created now.
    QString candidate;
    try {
        for (int k = 1; k <= 99; ++k) {
            candidate = base + prefix + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) +
                        dottedExtension;
            if (utilpack.new_file_creatable(candidate) == 1) {
                if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
                name = candidate;
                return {};
            }
        }
    } catch (const OutsideLibraryError& error) {
        return IoResult::Failure(0, error.message());
    }
    return IoResult::Failure(EEXIST, QStringLiteral("On 99th attempt, ") + candidate +
                                         QStringLiteral(" was not creatable."));
}

StagedFile::StagedFile(QString finalPath, Links links)
    : final_(std::move(finalPath)), links_(links) {
    struct stat info {};
    if (links == Links::Follow && ::lstat(NativePath(final_).constData(), &info) == 0 &&
        S_ISLNK(info.st_mode)) {
        const QString target = QFileInfo(final_).canonicalFilePath();
        if (!target.isEmpty()) final_ = target;
    }
}

StagedFile::~StagedFile() {
    if (!staged_.isEmpty()) ::unlink(NativePath(staged_).constData());
}

IoResult StagedFile::Create() {
    const QString folder = QFileInfo(final_).absolutePath();
    struct stat earlier {};
    const bool exists = ::lstat(NativePath(final_).constData(), &earlier) == 0;
    const bool replacing = exists && S_ISREG(earlier.st_mode);
    // A path the user named may be replaced only when it is a file: never a device, a FIFO, a
    // folder or a link to nothing, which a renamed file would take the place of.
    if (links_ == Links::Follow && exists && !replacing)
        return IoResult::Failure(EEXIST, QStringLiteral("It exists and is not a regular file, so "
                                                        "it is not replaced."));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            folder + QStringLiteral("/.sealpost-%1.part")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        outside::UniqueFd file = OpenFile(candidate, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (file) {
            if (replacing) (void)::fchmod(file.get(), earlier.st_mode & 07777);
            staged_ = candidate;
            return {};
        }
        if (errno != EEXIST) return IoResult::FromErrno(errno);
    }
    return IoResult::FromErrno(EEXIST);
}

IoResult StagedFile::Sync() const {
    outside::UniqueFd file = OpenFile(staged_, O_RDONLY);
    if (!file || ::fsync(file.get()) != 0) return IoResult::FromErrno(errno);
    if (const int error = file.close()) return IoResult::FromErrno(error);
    return {};
}

IoResult StagedFile::Commit() {
    if (IoResult synced = Sync(); !synced) return synced;
    if (::rename(NativePath(staged_).constData(), NativePath(final_).constData()) != 0)
        return IoResult::FromErrno(errno);
    staged_.clear();
    return {};
}

IoResult ReplaceFile(const QString& path, const QByteArray& content, StagedFile::Links links) {
    StagedFile file(path, links);
    IoResult result = file.Create();
    if (result) result = WriteParts(file.path(), {&content});
    if (result) result = file.Commit();
    return result;
}

namespace {

// The n-th name to try for a new file: the name itself, then "name (2).ext", "name (3).ext", ...
// A name longer than the folder's file system takes (limit bytes on disk, the number counted
// in) loses characters at the end of its stem, whole characters only, and keeps its extension.
QString NumberedName(const QString& name, int n, qsizetype limit) {
    const QString number = n == 1 ? QString() : QStringLiteral(" (%1)").arg(n);
    // stem, cut to whole characters, then the end.
    const auto fitted = [&](QString stem, const QString& end) {
        const qsizetype room = limit - QFile::encodeName(end).size();
        while (!stem.isEmpty() && QFile::encodeName(stem).size() > room)
            stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
        return stem.isEmpty() ? QString() : stem + end;
    };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        if (QString kept = fitted(name.left(dot), number + name.mid(dot)); !kept.isEmpty())
            return kept;
    // An extension that leaves no room for the stem is no extension but part of the name.
    return fitted(name, number);
}

// The longest file name, in bytes, that the file system of folder takes.
qsizetype NameLimit(const QString& folder) {
    const long limit = ::pathconf(NativePath(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX);
}

// Gives the staged file the name target unless something of that name exists; EEXIST then.
int RenameWithoutReplacing(const QByteArray& staged, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that kind of rename: a hard link cannot replace anything either.
    if (::link(staged.constData(), target.constData()) != 0) return errno;
    ::unlink(staged.constData());
    return 0;
}

} // namespace

IoResult SaveAsNewFile(const QString& folder, const QString& name, const QByteArray& content,
                       QString& path) {
    path.clear();
    StagedFile staged(folder + QLatin1Char('/') + name, StagedFile::Links::Replace);
    if (IoResult created = staged.Create(); !created) return created;
    if (IoResult written = WriteParts(staged.path(), {&content}); !written) return written;
    if (IoResult synced = staged.Sync(); !synced) return synced;
    constexpr int kMostNames = 1000;
    const qsizetype limit = NameLimit(folder);
    for (int n = 1; n <= kMostNames; ++n) {
        const QString candidate = folder + QLatin1Char('/') + NumberedName(name, n, limit);
        const int error = RenameWithoutReplacing(NativePath(staged.path()), NativePath(candidate));
        if (error == EEXIST) continue;
        if (error != 0) return IoResult::FromErrno(error);
        staged.Release();
        path = candidate;
        return {};
    }
    return IoResult::FromErrno(EEXIST);
}
