#include "programtext.h"

#include "PosixIo.h"
#include "UniqueFd.h"
#include "utilpack.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace utilpack {
namespace {

// Longest line kept whole. A valid entry line is at most "32767.6=" plus 1023 escaped
// characters of two bytes each and a CR; anything longer is judged from its start.
constexpr std::size_t kMaxKeptLine = 4096;
constexpr std::size_t kReadChunk = 1 << 16;

// Codes that name a line: the missing and too-long ranges hold only 500 lines each.
std::int32_t LimitedLineCode(std::int32_t base, std::int64_t line) {
    return base - static_cast<std::int32_t>(std::min<std::int64_t>(line, UTILPACK_LT_LINE_LIMIT));
}

std::int32_t DuplicateCode(std::int64_t line) {
    const std::int64_t code = UTILPACK_LT_DUPLICATE_BASE - line;
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(code, std::numeric_limits<std::int32_t>::min()));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads "<entry>.<language>=" at the start of line; on success leaves the text in rest.
bool ParsePrefix(std::string_view line, std::int32_t& entry, std::int32_t& language,
                 std::string_view& rest) {
    std::size_t i = 0;
    std::int32_t value = 0;
    while (i < line.size() && i < 6 && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + (line[i] - '0');
        ++i;
    }
    if (i == 0 || i > 5 || value > UTILPACK_MAX_ENTRY) return false;
    if (line.size() < i + 3 || line[i] != '.' || line[i + 2] != '=') return false;
    const char lang = line[i + 1];
    if (lang < '0' || lang >= '0' + UTILPACK_LANGUAGES) return false;
    entry = value;
    language = lang - '0';
    rest = line.substr(i + 3);
    return true;
}

// Turns "\n" into a line break and "\\" into a backslash; false on any other escape.
bool Unescape(std::string_view raw, std::string& out) {
    out.clear();
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.push_back(raw[i]);
            continue;
        }
        if (i + 1 >= raw.size()) return false;
        const char next = raw[++i];
        if (next == 'n') {
            out.push_back('\n');
        } else if (next == '\\') {
            out.push_back('\\');
        } else {
            return false;
        }
    }
    return true;
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values
// above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = p[i];
        std::size_t extra = 0;
        unsigned lowest = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, lowest = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, lowest = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, lowest = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= n) return false; // cut short at the end
        unsigned code = c & (0x3Fu >> extra);
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

const std::string* ProgramTexts::find(std::int32_t entry, std::int32_t language) const {
    if (entry < 0 || entry > UTILPACK_MAX_ENTRY || language < 0 || language >= UTILPACK_LANGUAGES)
        return nullptr;
    const auto it = texts_.find(Key(entry, language));
    return it == texts_.end() ? nullptr : &it->second;
}

bool ProgramTexts::insert(std::int32_t entry, std::int32_t language, std::string text) {
    const std::size_t length = text.size();
    if (!texts_.try_emplace(Key(entry, language), std::move(text)).second) return false;
    totalBytes_ += length;
    return true;
}

void ProgramTexts::clear() {
    texts_.clear();
    totalBytes_ = 0;
}

std::size_t Utf8CutLength(std::string_view text, std::size_t limit) {
    if (limit >= text.size()) return text.size();
    std::size_t cut = limit;
    // Step back over continuation bytes so the cut falls before a lead byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

std::int32_t ParseProgramTextLine(std::string_view line, std::int64_t lineNumber, bool overlong,
                                  ProgramTexts& texts) {
    // Editors may start a UTF-8 file with a byte-order mark and end lines with CR LF.
    if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (!overlong && !line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Blank lines and comments.
    const auto first = std::find_if_not(line.begin(), line.end(), IsBlank);
    if (first == line.end()) return overlong ? UTILPACK_LT_NOT_RECOVERED : 0;
    if (*first == '#') return 0;

    // "<entry>.<language>=<text>".
    std::int32_t entry = 0;
    std::int32_t language = 0;
    std::string_view raw;
    if (!ParsePrefix(line, entry, language, raw)) return UTILPACK_LT_NOT_RECOVERED;
    if (raw.empty()) return LimitedLineCode(UTILPACK_LT_MISSING_BASE, lineNumber);
    if (overlong) return LimitedLineCode(UTILPACK_LT_TOO_LONG_BASE, lineNumber);

    // The text itself.
    std::string text;
    if (!Unescape(raw, text) || !IsValidUtf8(text)) return UTILPACK_LT_NOT_RECOVERED;
    if (text.size() > UTILPACK_MAX_TEXT_BYTES)
        return LimitedLineCode(UTILPACK_LT_TOO_LONG_BASE, lineNumber);
    if (texts.size() >= UTILPACK_MAX_TEXTS ||
        texts.totalBytes() + text.size() > UTILPACK_MAX_TOTAL_BYTES)
        return UTILPACK_LT_TOO_MUCH;
    if (!texts.insert(entry, language, std::move(text))) return DuplicateCode(lineNumber);
    return 0;
}

std::int32_t LoadProgramTextFile(const char* path, ProgramTexts& texts) {
    // O_NONBLOCK keeps a FIFO from stalling the open; only regular files are read.
    outside::UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return UTILPACK_LT_CANNOT_OPEN;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return UTILPACK_LT_CANNOT_OPEN;

    std::vector<char> buffer;
    try {
        buffer.resize(kReadChunk);
    } catch (const std::bad_alloc&) {
        return UTILPACK_LT_NO_BUFFER;
    }

    // Lines are split as the file streams by, so memory stays bounded whatever its size.
    std::string line;
    line.reserve(kMaxKeptLine);
    bool overlong = false;
    std::int64_t lineNumber = 0;
    std::uint64_t bytesRead = 0;
    for (;;) {
        const ssize_t got = outside::ReadSome(fd.get(), buffer.data(), buffer.size());
        if (got < 0) return UTILPACK_LT_READ_ERROR;
        if (got == 0) break;
        bytesRead += static_cast<std::uint64_t>(got);
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            if (c != '\n') {
                if (line.size() < kMaxKeptLine) {
                    line.push_back(c);
                } else {
                    overlong = true;
                }
                continue;
            }
            if (const auto status = ParseProgramTextLine(line, ++lineNumber, overlong, texts))
                return status;
            line.clear();
            overlong = false;
        }
    }
    if (bytesRead == 0) return UTILPACK_LT_EMPTY_FILE;
    // A last line without a line break.
    if (!line.empty() || overlong) {
        if (const auto status = ParseProgramTextLine(line, ++lineNumber, overlong, texts))
            return status;
    }
    return static_cast<std::int32_t>(texts.size());
}

} // namespace utilpack
