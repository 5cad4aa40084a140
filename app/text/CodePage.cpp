#include "text/CodePage.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Characters of the bytes 0x80..0x9F; the unassigned bytes keep their control character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t CharOfByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte; // ASCII and 0xA0..0xFF are Latin-1
}

std::optional<char> ByteOfChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

bool HasNonAscii(const QByteArray& bytes) {
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) return true;
    return false;
}

// Length of the sequence that a lead byte starts and the least value it may encode.
struct Lead {
    int length;
    char32_t value;
    char32_t minimum;
};

std::optional<Lead> LeadOf(unsigned char b) {
    if (b < 0x80) return Lead{1, b, 0};
    if ((b & 0xE0) == 0xC0) return Lead{2, char32_t(b & 0x1F), 0x80};
    if ((b & 0xF0) == 0xE0) return Lead{3, char32_t(b & 0x0F), 0x800};
    if ((b & 0xF8) == 0xF0) return Lead{4, char32_t(b & 0x07), 0x10000};
    return std::nullopt; // a continuation byte or 0xF8..0xFF
}

} // namespace

bool IsValidUtf8(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const auto lead = LeadOf(static_cast<unsigned char>(bytes[i]));
        if (!lead || i + lead->length > size) return false;
        char32_t value = lead->value;
        for (int k = 1; k < lead->length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < lead->minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += lead->length;
    }
    return true;
}

QByteArray ToCodePage(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const auto byte = ByteOfChar(c.unicode());
        if (!byte) return text.toUtf8(); // a character outside Windows-1252: all of it as UTF-8
        bytes.append(*byte);
    }
    // Windows-1252 bytes that happen to form UTF-8 ("Ã©" is C3 A9) would be read back as
    // other characters ("é"): such a text goes out as UTF-8, which reads back unchanged.
    if (HasNonAscii(bytes) && IsValidUtf8(bytes)) return text.toUtf8();
    return bytes;
}

QString FromCodePage(const QByteArray& bytes) {
    if (HasNonAscii(bytes) && IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes) text.append(QChar(CharOfByte(static_cast<unsigned char>(b))));
    return text;
}

QByteArray ToWindows1252Lossy(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) bytes.append(ByteOfChar(c.unicode()).value_or('?'));
    return bytes;
}

QString LowerFileName(const QString& name) {
    return name.toLower();
}
