#include "files/TextFileCheck.h"

#include "PosixIo.h"
#include "files/FileIo.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How much of a file the charset search looks at: a file whose lines end in LF alone is one
// endless line to ReadTextLines, and the first 10 lines of any real page fit well within it.
constexpr qint64 kCharsetSearchBytes = 1 << 20;

qint16 ReadErrorCode(int error) {
    return (error == EACCES || error == EPERM) ? kTextAccessDenied : kTextOtherReadError;
}

QString LowerExtension(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool IsUnusualControl(unsigned char c) {
    return c < 32 && c != 8 && c != 9 && c != 10 && c != 12 && c != 13;
}

// The code that the first five bytes (and the "xml" extension) give; 0 when none.
qint16 CodeOfLeadingBytes(const std::array<unsigned char, 5>& b, const QString& extension) {
    if (b[0] == '{' && b[1] == '\\' && b[2] == 'r' && b[3] == 't' && b[4] == 'f')
        return kTextRichText;
    if (b[0] == 0xFF && b[1] == 0xFE) return kTextUtf16LittleEndian;
    if (b[0] == 0xFE && b[1] == 0xFF) return kTextUtf16BigEndian;
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kTextUtf8;
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) return kTextUtf32BigEndian;
    if (extension == QLatin1String("xml")) {
        if (b[0] == '<' && b[1] != 0) return kTextUtf8;
        if (b[0] == '<' && b[1] == 0) return kTextUtf16LittleEndian;
        if (b[0] == 0 && b[1] == '<') return kTextUtf16BigEndian;
    }
    return kTextNothingRecognised;
}

// A UTF-8 charset declaration, or the lead bytes E2 80 of UTF-8 punctuation, in the first 10
// non-empty lines.
bool DeclaresUtf8(const QString& path) {
    TextLines lines;
    if (!ReadTextLines(path, lines, EmptyLines::Skip, 10, kCharsetSearchBytes)) return false;
    return lines.text.contains("charset=UTF-8") || lines.text.contains("charset=\"UTF-8\"") ||
           lines.text.contains("\xE2\x80");
}

} // namespace

bool HasTextFileExtension(const QString& path) {
    static const char* const extensions[] = {"prn",  "csv", "xhtml", "xhtm", "shtml", "shtm",
                                             "html", "htm", "xml",   "log",  "txt"};
    const QString extension = LowerExtension(path);
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](const char* known) { return extension == QLatin1String(known); });
}

qint16 TextEncodingByHeader(const QString& path, TextExtension extension) {
    // A path that names a file.
    if (path.isEmpty()) return kTextPathEmpty;
    if (!FileExists(path)) return kTextFileMissing;

    // Length and the first five bytes.
    struct stat info {};
    outside::UniqueFd file = OpenRegularFile(path, &info);
    if (!file) return ReadErrorCode(errno);
    if (info.st_size == 0) return kTextFileEmpty;
    if (info.st_size < 5) return kTextShorterThan5;
    // A file that shrank meanwhile leaves the missing bytes 0.
    std::array<unsigned char, 5> lead{};
    if (outside::ReadFull(file.get(), lead.data(), lead.size()) < 0) return ReadErrorCode(errno);
    file.close();

    // Byte-order marks, Rich Text, and the "xml" extension.
    if (const qint16 code = CodeOfLeadingBytes(lead, LowerExtension(path)); code > 0) return code;

    // A charset declaration in a file with a text extension.
    if (extension == TextExtension::LookAt && HasTextFileExtension(path) && DeclaresUtf8(path))
        return kTextUtf8;
    return kTextNothingRecognised;
}

qint16 IsTextFile(const QString& path, qint32 mostBytes, double threshold, TextExtension extension,
                  TextFileFindings& findings) {
    // What the header shows decides at once.
    const qint16 header = TextEncodingByHeader(path, extension);
    if (header < 0 || header == kTextRichText) return header;
    if (header == kTextUtf8) {
        findings.utf8Mark = true;
        return kTextCrLf;
    }
    if (header != kTextNothingRecognised) return kTextUtf16Or32;

    // Examine at most mostBytes leading bytes.
    double& percentage = findings.percentage;
    percentage = 0;
    struct stat info {};
    outside::UniqueFd file = OpenRegularFile(path, &info);
    if (!file) return ReadErrorCode(errno);
    findings.firstUnusual = 32;
    const qint64 examined = std::min<qint64>(info.st_size, std::max<qint32>(mostBytes, 0));
    const double earlyStopFrom = mostBytes / 5.0;

    // Line breaks and unusual control characters, giving up early on binary data.
    bool lineFeed = false;
    bool carriageReturn = false;
    qint64 unusual = 0;
    QByteArray chunk(65536, Qt::Uninitialized);
    qint64 i = 0;
    while (i < examined) {
        const ssize_t got =
            outside::ReadSome(file.get(), chunk.data(),
                              static_cast<size_t>(std::min<qint64>(chunk.size(), examined - i)));
        if (got < 0) return ReadErrorCode(errno);
        if (got == 0) break;
        for (ssize_t k = 0; k < got; ++k) {
            ++i;
            const auto c = static_cast<unsigned char>(chunk.at(k));
            if (c == 10) {
                lineFeed = true;
            } else if (c == 13) {
                carriageReturn = true;
            } else if (IsUnusualControl(c)) {
                if (findings.firstUnusual == 32) {
                    findings.firstUnusual = c;
                    findings.firstUnusualPosition = static_cast<qint32>(i);
                }
                ++unusual;
            }
            if (i > earlyStopFrom) {
                percentage = unusual * 100.0 / static_cast<double>(i);
                if (percentage > threshold * 10) return kNotText;
            }
        }
    }

    // The share over everything examined.
    percentage = i > 0 ? unusual * 100.0 / static_cast<double>(i) : 0.0;
    if (percentage > threshold) return kNotText;

    // The line breaks seen.
    if (carriageReturn && !lineFeed) return kTextCrOnly;
    if (lineFeed && !carriageReturn) return kTextLfOnly;
    return kTextCrLf;
}
