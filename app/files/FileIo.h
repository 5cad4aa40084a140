// Whole-file reads and writes, text lines, secure overwrite and deletion, and names
// for temporary files. Every operation that can fail returns an IoResult (the system's error
// number and its own description of it, for example "No such file or directory"), never throws;
// what it reads goes into the parameter named for it.
#pragma once

#include "UniqueFd.h"
#include "result/Result.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <sys/stat.h>

class Utilpack;

// Opens a file for reading, refusing anything but a regular file without waiting on it: a
// named pipe or device would block or never end. A folder gives EISDIR, any other kind of
// file EPERM, in errno with an invalid descriptor. info, when given, receives the file's status.
outside::UniqueFd OpenRegularFile(const QString& path, struct stat* info = nullptr);

// Reads the regular file into data: all of it when limit is below 1, else at most limit bytes.
// On failure data stays as it was.
IoResult ReadFileToString(const QString& path, QByteArray& data, qint64 limit = 0);
// Appends the whole regular file to data. Room for the file and extra bytes more is taken at
// once, so that data, which may hold a secret, grows in one step and leaves no copy of itself
// behind in freed memory (outgrown storage is wiped). With most above 0 the file is read to its
// end from the one descriptor, whatever its size said, and a file that gives more than most
// bytes fails with EFBIG: the limit holds for the bytes actually read. On failure data keeps
// what it held.
IoResult AppendFileToString(const QString& path, QByteArray& data, qint64 extra = 0,
                            qint64 most = 0);

// Creates (readable by the owner only) or truncates the file and writes first, then second.
// Fails with "Nothing to write." (file untouched) when first is empty.
IoResult WriteStringsToFile(const QByteArray& first, const QString& path,
                            const QByteArray& second = QByteArray());

class HeldFile;
// The same into a file the program holds: emptied, then first and second written from its start.
IoResult WriteStringsToFile(const QByteArray& first, HeldFile& file,
                            const QByteArray& second = QByteArray());

// Whether ReadTextLines counts and keeps the empty lines.
enum class EmptyLines { Keep, Skip };

// What ReadTextLines collected: the lines joined with CR LF, and how many were counted.
struct TextLines {
    QByteArray text;
    int count = 0;
};

// Reads a text file line by line, one byte per character. A line ends at CR or CR LF (a lone
// LF belongs to the line). Empty lines are passed over with EmptyLines::Skip; otherwise they
// are counted but, as long as nothing has been collected, contribute nothing, so leading empty
// lines vanish. Reading stops once the count reaches most (0: no limit). byteLimit above 0
// caps how many bytes of the file are looked at, so a huge file whose lines end in LF alone
// (one endless line here) is not pulled into memory whole. lines is set afresh: on failure it
// is empty.
IoResult ReadTextLines(const QString& path, TextLines& lines, EmptyLines empty, int most,
                       qint64 byteLimit = 0);

// Creates or truncates the file and writes text followed by CR LF, like a printed line, so
// that ReadTextLines gives text back unchanged, trailing empty lines included.
IoResult WriteTextFile(const QByteArray& text, const QString& path);

// What becomes of a file without the owner write bit: refused, or given that bit first.
enum class ReadOnlyFiles { Refuse, MakeWritable };
// Whether an overwrite also covers the rest of the file's last allocation unit.
enum class ClusterSlack { Leave, Overwrite };

// Overwrites the file's content in place through the utility library. Fails for a missing
// file, a refused read-only file, when the library reports a failure, or when the utility
// library cannot be loaded.
IoResult OverwriteFile(Utilpack& utilpack, const QString& path, int passes, ReadOnlyFiles readOnly,
                       ClusterSlack slack);

// Deletes the file (hidden and system attributes do not exist here, so only the read-only state
// can stand in the way). Up to four attempts, retryWaitMs apart. Fails only when the file still
// exists afterwards; succeeds at once when there is no such file.
IoResult KillFile(const QString& path, ReadOnlyFiles readOnly, int retryWaitMs = 500);

// True when path names an existing file (anything but a folder); false for "".
bool FileExists(const QString& path);

// A free name folder/prefixNN.extension for NN = 01..99, the first the utility library calls
// creatable, into name; waits waitMs after finding it. The extension may be given with or
// without its ".". Fails, with name "", when the folder is missing, no name is free, or the
// utility library cannot be loaded.
IoResult NewTempFileName(Utilpack& utilpack, const QString& folder, const QString& prefix,
                         const QString& extension, QString& name, int waitMs = 100);

// The name under which a library that takes paths reaches exactly the open file fd
// ("/proc/self/fd/N"): it names the open file itself, so nothing put in the file's place in
// its folder can be written or read instead.
QString DescriptorPath(int fd);

// True when both paths name one existing file (the same device and inode, links followed).
bool SameFile(const QString& first, const QString& second);

// A file the program creates inside a folder it holds open, kept by its descriptor for every
// read, write and sync, and never opened again by name: a link or another file put at its
// name later is never written through.
class HeldFile {
  public:
    HeldFile() = default;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Creates name in the open folder folderFd (folderPath names it, for messages) with
    // O_EXCL|O_NOFOLLOW: an existing name of any kind, a link included, gives EEXIST.
    IoResult Create(int folderFd, const QString& folderPath, const QString& name,
                    mode_t mode = 0600);
    bool isOpen() const { return bool(file_); }
    int fd() const { return file_.get(); }
    // folder/name: where the file was made.
    const QString& path() const { return path_; }
    const QString& name() const { return name_; }
    int folderFd() const { return folder_.get(); }
    // The file for a library that takes paths (see DescriptorPath).
    QString libraryPath() const { return DescriptorPath(file_.get()); }
    // Empties the file and writes the parts from its start.
    IoResult Rewrite(std::initializer_list<const QByteArray*> parts);
    // Reads the file from its start: all of it when limit is below 1, else at most limit bytes.
    // On failure data stays as it was.
    IoResult ReadAll(QByteArray& data, qint64 limit = 0) const;
    // The file's size in bytes; -1 when it cannot be told.
    qint64 size() const;
    IoResult Sync() const;
    // True while the file's name in its folder still names this very file.
    bool StillNamed() const;
    // Removes the name from the folder when it still names this file, and closes the file.
    IoResult Unlink();
    // Closes the file and forgets it; its name stays.
    void Forget();

  private:
    outside::UniqueFd folder_;
    outside::UniqueFd file_;
    QString path_;
    QString name_;
};

// Creates folderPath/prefixNN.extension for the first NN of 01..99 that the utility library
// calls creatable and that can be created new (O_EXCL|O_NOFOLLOW) relative to folderFd, the
// folder's descriptor, into file; waits waitMs afterwards. Fails like NewTempFileName.
IoResult CreateTempFile(Utilpack& utilpack, int folderFd, const QString& folderPath,
                        const QString& prefix, const QString& extension, HeldFile& file,
                        int waitMs = 100);

// Why an output path cannot take a new file: nothing (it may), it exists and is not a regular
// file (or a link to one), or it is a link that another user planted in a sticky folder open to
// everyone, which the system's rule for such folders refuses to follow (a link is followed there
// only when it belongs to the follower or to the folder's owner).
enum class OutputPlace { Usable, NotAFile, ForeignLink };
OutputPlace CheckOutputPlace(const QString& path);
// The failure that a refused output place is reported with.
IoResult OutputPlaceFailure(OutputPlace place);

// A file written under a fresh hidden name beside its final place and renamed over it only when
// complete, so that a failure never destroys an earlier file of that name or leaves half a file
// under it. The new file takes the permissions of the regular file it replaces. The staged file
// is created O_EXCL|O_NOFOLLOW relative to the folder's descriptor and kept open: every write,
// the sync and the rename go through the descriptors, never through a name looked up again.
// What is left staged is deleted when the object goes.
class StagedFile {
  public:
    // What becomes of a symbolic link at the final path: Follow writes to the file it names
    // (a path the user chose; CheckOutputPlace's rule applies); Replace puts the new file in the
    // link's place (a name that came from elsewhere, which must not lead out of its folder).
    enum class Links { Follow, Replace };

    StagedFile(QString finalPath, Links links);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the empty staged file. With Links::Follow, a final path that CheckOutputPlace
    // refuses is refused: nothing would be written in its place. The staged name does not grow
    // with the final one, which may already be as long as the system allows.
    IoResult Create();
    // The staged file, to be written by the caller.
    HeldFile& file() { return staged_; }
    // Where the staged file lies (for messages).
    const QString& path() const { return staged_.path(); }
    // The staged file for a library that takes paths.
    QString libraryPath() const { return staged_.libraryPath(); }
    // The final path, links resolved.
    const QString& finalPath() const { return final_; }
    // Forces the staged file to the disk and renames it over the final path.
    IoResult Commit();
    // Forces the staged file to the disk.
    IoResult Sync() const { return staged_.Sync(); }
    // Gives the staged file the name target in its folder unless something of that name
    // exists (EEXIST then); done, nothing is left to delete.
    IoResult CommitWithoutReplacing(const QString& target);

  private:
    QString final_;
    Links links_;
    OutputPlace place_ = OutputPlace::Usable;
    HeldFile staged_;
};

// Writes content (which may be empty) to path through a StagedFile; on failure any earlier file
// of that name is untouched.
IoResult ReplaceFile(const QString& path, const QByteArray& content, StagedFile::Links links);

// Writes content as a new file named name in folder and never replaces anything there: when
// the name is taken (by a file, a folder or a link) it becomes "name (2).ext", "name (3).ext"
// and so on. A name longer than the folder's file system takes is cut at the end of its stem,
// on a character boundary, keeping the number and the extension. The file is complete and on
// the disk before it takes its name. path receives the full path written ("" on failure).
IoResult SaveAsNewFile(const QString& folder, const QString& name, const QByteArray& content,
                       QString& path);
