#include "message/MessageFormat.h"

#include "message/MessageDigest.h"
#include "message/RandomSequence.h"

#include <QString>
#include <cstring>
#include <optional>
#include <string.h>

namespace {

// The smallest package: "00000", "000" and the digest.
constexpr qsizetype kMinimumPackage = 5 + 3 + kPackageDigestChars;

QByteArray ZeroPadded(qsizetype value, int digits) {
    return QByteArray::number(value).rightJustified(digits, '0');
}

// A count of exactly `digits` ASCII digits at position pos, or nothing.
std::optional<qsizetype> ReadCount(const QByteArray& data, qsizetype pos, int digits) {
    if (pos + digits > data.size()) return std::nullopt;
    qsizetype value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = data[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// value * (100 + percent) / 100 style quotients, rounded to nearest with ties to even.
quint64 ScaledHalfEven(quint64 value, quint64 percent) {
    const quint64 product = value * percent;
    quint64 quotient = product / 100;
    const quint64 remainder = product % 100;
    if (remainder > 50 || (remainder == 50 && (quotient & 1) != 0)) ++quotient;
    return quotient;
}

void AppendLittleEndian(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

PackageResult PackageHeader(const QByteArray& text, const QByteArray& name, QByteArray& header) {
    if (text.size() > kMaxPackageTextBytes)
        return PackageResult::Failure(PackageFailure::TextTooLong);
    if (name.size() > kMaxPackageNameBytes)
        return PackageResult::Failure(PackageFailure::NameTooLong);
    header.resize(0); // keeps the room a caller reserved
    header += ZeroPadded(text.size(), 5);
    header += text;
    header += ZeroPadded(name.size(), 3);
    header += name;
    return {};
}

void AppendDigest(DigestLib& digest, QByteArray& package) {
    package += TextMD5Hex(digest, package).toLatin1();
}

PackageResult BuildPackage(DigestLib& digest, const QByteArray& text, const QByteArray& name,
                           const QByteArray& payload, QByteArray& package) {
    QByteArray built;
    // Room for all of it at once: growing would free copies of the plaintext unwiped.
    built.reserve(5 + text.size() + 3 + name.size() + payload.size() + kPackageDigestChars);
    if (PackageResult header = PackageHeader(text, name, built); !header) return header;
    built += payload;
    AppendDigest(digest, built);
    package = std::move(built);
    return {};
}

PackageResult CheckPackageDigest(DigestLib& digest, const QByteArray& package) {
    if (package.size() < kMinimumPackage) return PackageResult::Failure(PackageFailure::Unreadable);
    const qsizetype bodyLength = package.size() - kPackageDigestChars;
    // The digest is taken over the package in place: no second copy of the plaintext.
    const QByteArray body = QByteArray::fromRawData(package.constData(), bodyLength);
    const QByteArray expected = TextMD5Hex(digest, body).toLatin1();
    if (package.mid(bodyLength) != expected)
        return PackageResult::Failure(PackageFailure::DigestMismatch);
    return {};
}

MessagePackage ReadPackage(DigestLib& digest, const QByteArray& package) {
    MessagePackage checked;
    checked.status = CheckPackageDigest(digest, package);
    return checked.status ? ParsePackageBody(package) : checked;
}

namespace {

// Where the parts of a package lie.
struct PackageLayout {
    qsizetype textLength = 0;
    qsizetype nameStart = 0;
    qsizetype nameLength = 0;
    qsizetype contentStart = 0;
    qsizetype contentLength = 0;
};

std::optional<PackageLayout> LayoutOf(const QByteArray& package) {
    if (package.size() < kMinimumPackage) return std::nullopt;
    // Read in place: only the parts are copied, never the whole package once more.
    const QByteArray body =
        QByteArray::fromRawData(package.constData(), package.size() - kPackageDigestChars);
    const std::optional<qsizetype> textLength = ReadCount(body, 0, 5);
    if (!textLength || 5 + *textLength > body.size()) return std::nullopt;
    const qsizetype pos = 5 + *textLength;
    const std::optional<qsizetype> nameLength = ReadCount(body, pos, 3);
    if (!nameLength || pos + 3 + *nameLength > body.size()) return std::nullopt;
    PackageLayout layout;
    layout.textLength = *textLength;
    layout.nameStart = pos + 3;
    layout.nameLength = *nameLength;
    // Without a name the rest is filler, which nobody reads.
    layout.contentStart = layout.nameStart + layout.nameLength;
    layout.contentLength = layout.nameLength > 0 ? body.size() - layout.contentStart : 0;
    return layout;
}

} // namespace

MessagePackage ParsePackageBody(const QByteArray& package) {
    MessagePackage result;
    const std::optional<PackageLayout> layout = LayoutOf(package);
    if (!layout) return result;
    const char* data = package.constData();
    result.text = QByteArray(data + 5, layout->textLength);
    result.name = QByteArray(data + layout->nameStart, layout->nameLength);
    if (layout->contentLength > 0)
        result.content = QByteArray(data + layout->contentStart, layout->contentLength);
    result.status = {};
    return result;
}

MessagePackage ParsePackageBodyInPlace(QByteArray& package) {
    const std::optional<PackageLayout> layout = LayoutOf(package);
    if (!layout || layout->contentLength == 0 || !package.isDetached())
        return ParsePackageBody(package);
    MessagePackage result;
    result.text = QByteArray(package.constData() + 5, layout->textLength);
    result.name = QByteArray(package.constData() + layout->nameStart, layout->nameLength);
    // The content moves to the front of the package's own storage; what it leaves behind (the
    // end of the content, the digest) is wiped before the size drops below it.
    char* data = package.data();
    std::memmove(data, data + layout->contentStart, std::size_t(layout->contentLength));
    ::explicit_bzero(data + layout->contentLength,
                     std::size_t(package.size() - layout->contentLength));
    package.truncate(layout->contentLength);
    result.content = std::move(package);
    package = QByteArray();
    result.status = {};
    return result;
}

qsizetype CiphertextStart(const QByteArray& file) {
    if (file.size() < 12) return -1;
    const auto prefixLength = static_cast<unsigned char>(file[11]);
    return prefixLength > file.size() ? -1 : prefixLength;
}

OutputFileSplit SplitOutputFile(const QByteArray& file) {
    OutputFileSplit split;
    const qsizetype start = CiphertextStart(file);
    if (start < 0) return split;
    split.readable = true;
    split.ciphertext = file.mid(start);
    return split;
}

QByteArray MakeZipDisguise(quint32 length, RandomSequence& random) {
    static const char extensions[] = "docxlstxtxmlprnpdfpptrtfodtodslwp";

    // Draw every value first, in the fixed order.
    const int n = random.RandomInteger(3, 8);
    const bool flagged = random.next() > 0.5;
    const bool deflated = random.next() > 0.2;
    const int byte10 = random.RandomInteger(0, 255);
    const int byte12 = random.RandomInteger(52, 64);
    const int byte13 = random.RandomInteger(60, 64);
    QByteArray crc;
    for (int i = 0; i < 4; ++i) crc.append(static_cast<char>(random.RandomInteger(0, 255)));
    const int a = random.RandomInteger(5, 15);
    const int b = random.RandomInteger(40, 75);
    const int extraLength = random.RandomInteger(1, 126);
    QByteArray name;
    for (int i = 0; i < n; ++i) name.append(static_cast<char>(random.RandomInteger('a', 'z')));
    const int extension = random.RandomInteger(1, 11);
    name += '.';
    name.append(extensions + (extension - 1) * 3, 3);

    // Made-up sizes: "uncompressed" a% above the ciphertext, "compressed" b% of that.
    const quint64 uncompressed = ScaledHalfEven(length, 100 + static_cast<quint64>(a));
    const quint64 compressed = ScaledHalfEven(uncompressed, static_cast<quint64>(b));

    // Assemble in the order of the local file header.
    QByteArray prefix("PK\x03\x04\x14\x00", 6);
    AppendLittleEndian(prefix, flagged ? 2 : 0, 2);
    AppendLittleEndian(prefix, deflated ? 8 : 0, 2);
    prefix.append(static_cast<char>(byte10));
    prefix.append(static_cast<char>(n + 34));
    prefix.append(static_cast<char>(byte12));
    prefix.append(static_cast<char>(byte13));
    prefix += crc;
    AppendLittleEndian(prefix, compressed, 4);
    AppendLittleEndian(prefix, uncompressed, 4);
    AppendLittleEndian(prefix, static_cast<quint64>(n) + 4, 2);
    AppendLittleEndian(prefix, static_cast<quint64>(extraLength), 2);
    prefix += name;
    return prefix;
}

bool IsHiddenOrControlling(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString SafeAppendedFileName(const QString& name) {
    QString safe = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    for (QChar& c : safe)
        if (IsHiddenOrControlling(c.unicode())) c = QLatin1Char('_');
    // A received file is never hidden: a sender cannot slip in a ".profile" or a ".bashrc".
    while (safe.startsWith(QLatin1Char('.'))) safe.remove(0, 1);
    if (safe.isEmpty()) return QStringLiteral("appended-file");
    return safe;
}
