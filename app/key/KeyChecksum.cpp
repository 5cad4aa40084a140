#include "key/KeyChecksum.h"

#include "key/KeyMaterial.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320; // reflected form of 0x04C11DB7

std::uint32_t Crc32(const QString& text) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (QChar c : text) {
        crc ^= c.unicode() & 0xFFu;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ kPolynomial : crc >> 1;
    }
    return ~crc;
}

} // namespace

QString Crc32Hex(const QString& text) {
    return QStringLiteral("%1").arg(Crc32(text), 8, 16, QLatin1Char('0')).toUpper();
}

int KeyChecksum(const QString& keyText) {
    // The hex digits read back as a signed 32-bit number; the remainder keeps its sign.
    const auto crc = static_cast<std::int32_t>(Crc32Hex(NormaliseKey(keyText)).toUInt(nullptr, 16));
    return std::abs(crc % 9000) + 1000;
}
