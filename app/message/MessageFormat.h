// The message package (counts, text, file name, payload, MD5 digest) and the output
// file (a made-up ZIP local file header in front of the engine's ciphertext).
#pragma once

#include "message/Limits.h"
#include "result/Result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class DigestLib;
class RandomSequence;

// Largest text and file name the package's 5- and 3-digit counts can hold.
inline constexpr qsizetype kMaxPackageTextBytes = 99999;
inline constexpr qsizetype kMaxPackageNameBytes = 999;
// Length of the hexadecimal digest at the end of a package.
inline constexpr qsizetype kPackageDigestChars = 32;
// A received file above this size is no message: the largest the program makes is about
// 2.3 MB (the largest package, compressed, with the engine's record prefixes). Reading stops
// there, so a huge file chosen by mistake is never pulled into memory.
// The largest package a sender can make: counts, the longest text, the longest name, the
// largest appended file (the filler that stands in for none is shorter) and the digest. An
// expansion that would give more is a damaged or forged file.
inline constexpr qsizetype kLargestPackageBytes =
    5 + kMaxPackageTextBytes + 3 + kMaxPackageNameBytes + MaxAppendedFileBytes + 32;
inline constexpr qsizetype kLargestOutputFileBytes = 16 * 1024 * 1024;

// Why a package could not be built or read.
enum class PackageFailure {
    TextTooLong,
    NameTooLong,
    DigestMismatch, // nothing parsed; ParsePackageBody reads it anyway if the user wishes
    Unreadable      // too short, or counts that are not digits or overrun the data
};
using PackageResult = Result<PackageFailure>;

// The start of a package: 5-digit text count, text, 3-digit name count, name. text is the
// trimmed message already in the 8-bit code page; name is "" when no file is appended.
// header is set only on success; otherwise TextTooLong or NameTooLong.
PackageResult PackageHeader(const QByteArray& text, const QByteArray& name, QByteArray& header);

// Appends the 32 upper-case hexadecimal digits of the MD5 digest of all of package.
void AppendDigest(DigestLib& digest, QByteArray& package);

// A whole package: header, payload (file content, or filler when name is ""), digest.
PackageResult BuildPackage(DigestLib& digest, const QByteArray& text, const QByteArray& name,
                           const QByteArray& payload, QByteArray& package);

struct MessagePackage {
    // Success, DigestMismatch or Unreadable.
    PackageResult status = PackageResult::Failure(PackageFailure::Unreadable);
    QByteArray text;
    QByteArray name;    // "" when no file is appended
    QByteArray content; // the appended file's content; "" when no file is appended
};

// Checks the digest (the last 32 bytes) against the rest: success, DigestMismatch, or
// Unreadable for a package too short to hold one.
PackageResult CheckPackageDigest(DigestLib& digest, const QByteArray& package);
// Checks the digest (the last 32 bytes) against the rest, then parses the package.
MessagePackage ReadPackage(DigestLib& digest, const QByteArray& package);
// Parses a whole package (digest included, but not checked). Never reads past the data.
MessagePackage ParsePackageBody(const QByteArray& package);
// The same, but an appended file's content takes over the package's storage: the content
// moves to its front, the rest is wiped, and package is left empty, so that the plaintext of
// a large message is never held twice. A package that is not readable, carries no file or
// shares its storage stays as it is, and the parts are copies.
MessagePackage ParsePackageBodyInPlace(QByteArray& package);

struct OutputFileSplit {
    bool readable = false;
    QByteArray ciphertext; // what follows the disguise prefix; may be empty
};

// Separates the engine's ciphertext from the disguise prefix, whose length is the byte at
// offset 11. Unreadable when the file is shorter than 12 bytes or the prefix overruns it.
OutputFileSplit SplitOutputFile(const QByteArray& file);
// The same without a copy: where the ciphertext starts in file, or -1 when it is unreadable.
qsizetype CiphertextStart(const QByteArray& file);

// The disguise prefix for a ciphertext of length bytes: a ZIP local file header with made-up
// values drawn from random, in a fixed order, so that the same sequence gives the same prefix.
QByteArray MakeZipDisguise(quint32 length, RandomSequence& random);

// Characters that would let received text steer a terminal (C0, DEL, C1 such as CSI, OSC and
// NEL), break it into lines (U+2028, U+2029) or show it in another order than it is stored
// (the bidirectional marks, embeddings, overrides and isolates: "invoice<RLO>fdp.sh").
bool IsHiddenOrControlling(char16_t c);

// A name that is safe to create inside a folder and to show: the name's last path part, with
// every control character (C0, DEL, C1, U+2028, U+2029) and every bidirectional formatting
// character replaced by "_", and without leading dots (never a hidden file); "appended-file"
// when nothing usable remains.
QString SafeAppendedFileName(const QString& name);
