#include "FileProc.h"

#include "DiskProc.h"
#include "folder.h"
#include "outside/Utilpack.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int FileDescriptor::close() noexcept {
    if (fd_ < 0) return 0;
    // POSIX leaves the descriptor closed even when close reports EINTR: never retry.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
}

QString SystemErrorText(int errorNumber) {
    char buffer[256] = {};
    // The GNU variant returns a pointer to the text, which need not be buffer.
    return QString::fromLocal8Bit(::strerror_r(errorNumber, buffer, sizeof buffer));
}

namespace {

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

FileDescriptor OpenFile(const QString& path, int flags, mode_t mode = 0) {
    return FileDescriptor(::open(NativePath(path).constData(), flags | O_CLOEXEC, mode));
}

// Reads up to size bytes into buffer; returns the count read (short only at the end of the
// file) or -1 with errno set.
qint64 ReadFully(int fd, char* buffer, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

// Writes all of data; returns 0 or the error number.
int WriteFully(int fd, const QByteArray& data) {
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t put =
            ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        done += put;
    }
    return 0;
}

// Creates or truncates path and writes the parts in order; returns "" or the error text.
QString WriteParts(const QString& path, std::initializer_list<const QByteArray*> parts) {
    FileDescriptor file = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!file) return SystemErrorText(errno);
    for (const QByteArray* part : parts) {
        if (const int error = WriteFully(file.get(), *part)) return SystemErrorText(error);
    }
    // A failed close can be the first report of a full disk on some file systems.
    if (const int error = file.close()) return SystemErrorText(error);
    return QString();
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
    LineCollector(bool skipEmpty, int most) : skipEmpty_(skipEmpty), most_(most) {}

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

FileDescriptor OpenRegularFile(const QString& path, struct stat* info) {
    FileDescriptor file = OpenFile(path, O_RDONLY | O_NONBLOCK);
    struct stat own {};
    struct stat& status = info != nullptr ? *info : own;
    if (!file || ::fstat(file.get(), &status) != 0) return FileDescriptor();
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EPERM;
        return FileDescriptor();
    }
    // Regular files never block; the flag goes so that reads behave as usual all the same.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

void ReadFileToString(const QString& path, QByteArray& data, qint64 limit, QString& failure) {
    struct stat info {};
    FileDescriptor file = OpenRegularFile(path, &info);
    if (!file) {
        failure = SystemErrorText(errno);
        return;
    }
    const qint64 length = info.st_size;
    const qint64 wanted = (limit >= 1 && limit < length) ? limit : length;
    QByteArray buffer(wanted, Qt::Uninitialized);
    const qint64 got = ReadFully(file.get(), buffer.data(), wanted);
    if (got < 0) {
        failure = SystemErrorText(errno);
        return;
    }
    // The file may have shrunk since fstat: keep what was really there.
    buffer.truncate(got);
    data = std::move(buffer);
}

QString WriteStringsToFile(const QByteArray& first, const QString& path, const QByteArray& second) {
    if (first.isEmpty()) return QStringLiteral("Nothing to write.");
    return WriteParts(path, {&first, &second});
}

QByteArray ReadTextLines(const QString& path, QString& failure, int& errorNumber, int& count,
                         bool skipEmpty, int most, qint64 byteLimit) {
    failure.clear();
    errorNumber = 0;
    count = 0;
    const auto fail = [&](int error) {
        errorNumber = error;
        failure = SystemErrorText(error);
        return QByteArray();
    };
    FileDescriptor file = OpenRegularFile(path);
    if (!file) return fail(errno);

    LineCollector lines(skipEmpty, most);
    constexpr qint64 chunkSize = 65536;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qint64 remaining = byteLimit > 0 ? byteLimit : -1;
    bool more = true;
    while (more && remaining != 0) {
        const qint64 want = remaining < 0 ? chunkSize : std::min(chunkSize, remaining);
        const qint64 got = ReadFully(file.get(), chunk.data(), want);
        if (got < 0) return fail(errno);
        if (got == 0) break;
        if (remaining > 0) remaining -= got;
        more = lines.feed(chunk.constData(), got);
    }
    if (more) lines.finish();
    count = lines.count();
    return lines.result();
}

QString WriteTextFile(const QByteArray& text, const QString& path) {
    static const QByteArray lineEnd("\r\n");
    return WriteParts(path, {&text, &lineEnd});
}

bool OverwriteFile(Utilpack& utilpack, const QString& path, int passes, bool clearReadOnly,
                   bool align) {
    if (!FileExists(path)) return false;
    struct stat info {};
    if (!StatPath(path, info)) return false;
    if (!(info.st_mode & S_IWUSR) && !(clearReadOnly && ClearReadOnly(path))) return false;

    int cluster = -1;
    int flag = 0;
    if (align) {
        double freeBytes = 0;
        cluster = DriveClusterSize(QFileInfo(path).absolutePath(), freeBytes);
        flag = 1;
    }
    try {
        return utilpack.overwrite_file(path, passes, flag, cluster) == 0;
    } catch (const OutsideLibraryError&) {
        return false;
    }
}

bool KillFile(const QString& path, bool /*clearHidden*/, bool clearReadOnly, bool /*clearSystem*/,
              int retryWaitMs) {
    if (!FileExists(path)) return true;
    if (clearReadOnly) ClearReadOnly(path);
    const QByteArray native = NativePath(path);
    constexpr int attempts = 4;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (::unlink(native.constData()) == 0 || !FileExists(path)) return true;
        if (attempt < attempts && retryWaitMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(retryWaitMs));
    }
    return false;
}

bool FileExists(const QString& path) {
    struct stat info {};
    return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

QString NewTempFileName(Utilpack& utilpack, const QString& folder, const QString& prefix,
                        const QString& extension, QString& failure, int waitMs) {
    // 1. Exactly one trailing separator.
    QString base = folder;
    if (!base.isEmpty()) {
        while (base.endsWith(u'/')) base.chop(1);
        base += u'/';
    }
    if (!FolderExists(base)) {
        failure = base + QStringLiteral(" does not exist.");
        return QString();
    }
    const QString dottedExtension =
        extension.startsWith(u'.') ? extension : QStringLiteral(".") + extension;

    // 2. The first of prefix01..prefix99 that can be created now.
    QString name;
    try {
        for (int k = 1; k <= 99; ++k) {
            name = base + prefix + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) +
                   dottedExtension;
            if (utilpack.new_file_creatable(name) == 1) {
                if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
                return name;
            }
        }
    } catch (const OutsideLibraryError& error) {
        failure = error.message();
        return QString();
    }
    failure = QStringLiteral("On 99th attempt, ") + name + QStringLiteral(" was not creatable.");
    return QString();
}

StagedFile::StagedFile(QString finalPath, Links links) : final_(std::move(finalPath)) {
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

QString StagedFile::Create() {
    const QString folder = QFileInfo(final_).absolutePath();
    struct stat earlier {};
    const bool replacing =
        ::lstat(NativePath(final_).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            folder + QStringLiteral("/.sealpost-%1.part")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        FileDescriptor file = OpenFile(candidate, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (file) {
            if (replacing) (void)::fchmod(file.get(), earlier.st_mode & 07777);
            staged_ = candidate;
            return QString();
        }
        if (errno != EEXIST) return SystemErrorText(errno);
    }
    return SystemErrorText(EEXIST);
}

QString StagedFile::Commit() {
    FileDescriptor file = OpenFile(staged_, O_RDONLY);
    if (!file || ::fsync(file.get()) != 0) return SystemErrorText(errno);
    if (const int error = file.close()) return SystemErrorText(error);
    if (::rename(NativePath(staged_).constData(), NativePath(final_).constData()) != 0)
        return SystemErrorText(errno);
    staged_.clear();
    return QString();
}

QString ReplaceFile(const QString& path, const QByteArray& content, StagedFile::Links links) {
    StagedFile file(path, links);
    QString failure = file.Create();
    if (failure.isEmpty()) failure = WriteParts(file.path(), {&content});
    if (failure.isEmpty()) failure = file.Commit();
    return failure;
}
