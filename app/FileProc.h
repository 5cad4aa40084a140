// Whole-file reads and writes, text lines, secure overwrite and deletion, and names for
// temporary files. Failures come back as the system's own description of the failed operation
// (for example "No such file or directory"), never as exceptions.
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/stat.h>
#include <utility>

class Utilpack;

// An open POSIX file descriptor, closed when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives up ownership without closing.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes now; returns the error number of a failed close, 0 otherwise.
    int close() noexcept;

  private:
    int fd_;
};

// The system's description of an error number.
QString SystemErrorText(int errorNumber);

// Opens a file for reading, refusing anything but a regular file without waiting on it: a
// named pipe or device would block or never end. A folder gives EISDIR, any other kind of
// file EPERM, in errno with an invalid descriptor. info, when given, receives the file's status.
FileDescriptor OpenRegularFile(const QString& path, struct stat* info = nullptr);

// Reads the regular file into data: all of it when limit is below 1, else at most limit bytes.
// On failure sets failure to the error text and leaves data as it was; failure is not touched
// on success.
void ReadFileToString(const QString& path, QByteArray& data, qint64 limit, QString& failure);

// Creates or truncates the file and writes first, then second. Returns "" on success,
// "Nothing to write." (file untouched) when first is empty, else the error text.
QString WriteStringsToFile(const QByteArray& first, const QString& path,
                           const QByteArray& second = QByteArray());

// Reads a text file line by line, one byte per character. A line ends at CR or CR LF (a lone
// LF belongs to the line). Empty lines are passed over when skipEmpty is set; otherwise they
// are counted but, as long as nothing has been collected, contribute nothing, so leading empty
// lines vanish. Lines are joined with CR LF; reading stops once count reaches most (0: no
// limit). byteLimit above 0 caps how many bytes of the file are looked at, so a huge file
// whose lines end in LF alone (one endless line here) is not pulled into memory whole.
// On error: returns "", sets failure and errorNumber (errno); both are "" and 0 on success.
QByteArray ReadTextLines(const QString& path, QString& failure, int& errorNumber, int& count,
                         bool skipEmpty, int most, qint64 byteLimit = 0);

// Creates or truncates the file and writes text followed by CR LF, like a printed line, so
// that ReadTextLines gives text back unchanged, trailing empty lines included.
// Returns "" on success, else the error text.
QString WriteTextFile(const QByteArray& text, const QString& path);

// Overwrites the file's content in place through the utility library. A read-only file (no
// owner write bit) is refused unless clearReadOnly, which then adds the owner write bit.
// With align the overwrite is aligned to the allocation unit of the file's folder.
// True when the library reports success; false for a missing file, a refusal, or when the
// utility library cannot be loaded.
bool OverwriteFile(Utilpack& utilpack, const QString& path, int passes, bool clearReadOnly,
                   bool align);

// Deletes the file, clearing the read-only state first when asked (hidden and system
// attributes do not exist here). Up to four attempts, retryWaitMs apart. False only when the
// file still exists afterwards; true at once when there is no such file.
bool KillFile(const QString& path, bool clearHidden, bool clearReadOnly, bool clearSystem,
              int retryWaitMs = 500);

// True when path names an existing file (anything but a folder); false for "".
bool FileExists(const QString& path);

// A free name folder/prefixNN.extension for NN = 01..99, the first the utility library calls
// creatable; waits waitMs after finding it. The extension may be given with or without its
// ".". Returns "" and sets failure when the folder is missing, no name is free, or the
// utility library cannot be loaded.
QString NewTempFileName(Utilpack& utilpack, const QString& folder, const QString& prefix,
                        const QString& extension, QString& failure, int waitMs = 100);

// A file written under a fresh hidden name beside its final place and renamed over it only when
// complete, so that a failure never destroys an earlier file of that name or leaves half a file
// under it. The new file takes the permissions of the regular file it replaces. What is left
// staged is deleted when the object goes.
class StagedFile {
  public:
    // What becomes of a symbolic link at the final path: Follow writes to the file it names
    // (a path the user chose); Replace puts the new file in the link's place (a name that came
    // from elsewhere, which must not lead out of its folder).
    enum class Links { Follow, Replace };

    StagedFile(QString finalPath, Links links);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the empty staged file; "" on success, else the error text. The staged name does
    // not grow with the final one, which may already be as long as the system allows.
    QString Create();
    // The staged file, to be written by the caller.
    const QString& path() const { return staged_; }
    // Forces the staged file to the disk and renames it over the final path; "" or the error
    // text.
    QString Commit();

  private:
    QString final_;
    QString staged_;
};

// Writes content (which may be empty) to path through a StagedFile: "" on success, else the
// error text, with any earlier file of that name untouched.
QString ReplaceFile(const QString& path, const QByteArray& content, StagedFile::Links links);
