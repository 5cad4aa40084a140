// The program-text loader over arbitrary files: a translator's slp.dat is input like any other.
// Whatever the file holds, loading never reads outside it, and every text it keeps is within
// the limits and valid UTF-8, so that a lookup hands the program whole characters.
#include "programtext.h"
#include "utilpack.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The file the loader opens: one in memory, rewritten for each input.
const std::string& ScratchFile() {
    static const std::string path = [] {
        const int fd = ::memfd_create("program-text", 0);
        if (fd < 0) std::abort();
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        if (length == 0 || i + length > text.size()) return false;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// The entry numbers the lines of the file start with (after blanks), as the loader reads them.
std::vector<std::int32_t> EntriesNamed(std::string_view file) {
    std::vector<std::int32_t> entries;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        if (end == std::string_view::npos) end = file.size();
        std::size_t i = file.find_first_not_of(" \t\xEF\xBB\xBF", start);
        std::int32_t entry = 0;
        int digits = 0;
        while (i < end && digits < 6 && file[i] >= '0' && file[i] <= '9') {
            entry = entry * 10 + (file[i++] - '0');
            ++digits;
        }
        if (digits > 0) entries.push_back(entry);
        start = end + 1;
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Write(ScratchFile(), data, size);
    utilpack::ProgramTexts texts;
    const std::int32_t status = utilpack::LoadProgramTextFile(ScratchFile().c_str(), texts);
    if (status <= 0) return 0;
    if (std::size_t(status) != texts.size() || texts.size() > UTILPACK_MAX_TEXTS ||
        texts.totalBytes() > UTILPACK_MAX_TOTAL_BYTES)
        std::abort();
    // Every entry the file names is looked up in every language.
    std::size_t found = 0;
    for (const std::int32_t entry :
         EntriesNamed(std::string_view(reinterpret_cast<const char*>(data), size))) {
        for (std::int32_t language = 0; language < UTILPACK_LANGUAGES; ++language) {
            const std::string* text = texts.find(entry, language);
            if (text == nullptr) continue;
            ++found;
            if (text->size() > UTILPACK_MAX_TEXT_BYTES || !IsUtf8(*text)) std::abort();
        }
    }
    // Each text loaded came from a line that starts with its entry number.
    if (found != texts.size()) std::abort();
    return 0;
}
