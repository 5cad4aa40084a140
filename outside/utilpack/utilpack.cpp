// The C interface of libutilpack.so (see utilpack.h). Nothing may cross it as an exception.
#include "utilpack.h"

#include "fileops.h"
#include "programtext.h"
#include "randomness.h"

#include <cstring>
#include <mutex>

namespace {

// lt loads into, and gt reads from, the library's one store of texts: the interface itself
// carries no handle, so this state lives as long as the library is loaded.
struct TextStore {
    std::mutex mutex;
    utilpack::ProgramTexts texts;
};

TextStore& Store() {
    static TextStore store;
    return store;
}

} // namespace

extern "C" int32_t lt(const char* path, int32_t flag) {
    if (path == nullptr || flag != 0) return UTILPACK_LT_BAD_ARGUMENT;
    TextStore& store = Store();
    const std::lock_guard lock(store.mutex);
    // A failed load must leave nothing loaded, so the old texts go first.
    store.texts.clear();
    try {
        utilpack::ProgramTexts loaded;
        const int32_t status = utilpack::LoadProgramTextFile(path, loaded);
        if (status > 0) store.texts = std::move(loaded);
        return status;
    } catch (...) { // only allocations can throw here
        return UTILPACK_LT_NO_MEMORY;
    }
}

extern "C" int32_t gt(int32_t entry, int32_t language, char* buffer, int32_t size,
                      int32_t /*flag: reserved*/) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    TextStore& store = Store();
    const std::lock_guard lock(store.mutex);
    const std::string* text = store.texts.find(entry, language);
    if (text == nullptr) return 0;
    const std::size_t length = utilpack::Utf8CutLength(*text, static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
    return static_cast<int32_t>(length);
}

extern "C" int32_t overwrite_file(const char* path, int32_t passes, int32_t align,
                                  int32_t cluster) {
    try {
        return utilpack::OverwriteFile(path, passes, align, cluster);
    } catch (...) {
        return utilpack::kOverwriteWriteError;
    }
}

extern "C" int32_t new_file_creatable(const char* path) {
    try {
        return utilpack::NewFileCreatable(path) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" double randomness_measure(const unsigned char* data, int32_t length, int32_t bins) {
    if (data == nullptr || length < 1) return -1.0;
    try {
        return sealpost::RandomnessMeasure(data, static_cast<std::size_t>(length), bins);
    } catch (...) {
        return -1.0;
    }
}
