// FileProc: whole-file reads and writes, text lines, secure overwrite and deletion, and names
// for temporary files. Every operation that can fail returns an IoResult (the system's error
// number and its own description of it, for example "No such file or directory"), never throws;
// what it reads goes into the parameter named for it.
#pragma once

#include "IoResult.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>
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
// behind in freed memory (outgrown storage is wiped). On failure data keeps what it held.
IoResult AppendFileToString(const QString& path, QByteArray& data, qint64 extra = 0);

// Creates (readable by the owner only) or truncates the file and writes first, then second.
// Fails with "Nothing to write." (file untouched) when first is empty.
IoResult WriteStringsToFile(const QByteArray& first, const QString& path,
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

    // Creates the empty staged file. With Links::Follow, a final path that exists and is not a
    // regular file (or a link to one) is refused: nothing would be written in its place. The staged
    // name does not grow with the final one, which may already be as long as the system allows.
    IoResult Create();
    // The staged file, to be written by the caller.
    const QString& path() const { return staged_; }
    // Forces the staged file to the disk and renames it over the final path.
    IoResult Commit();
    // Forces the staged file to the disk.
    IoResult Sync() const;
    // The staged file has been put in place by other means: nothing is left to delete.
    void Release() { staged_.clear(); }

  private:
    QString final_;
    Links links_;
    QString staged_;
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
