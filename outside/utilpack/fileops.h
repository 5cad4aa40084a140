// fileops.h: file operations behind overwrite_file and new_file_creatable (see utilpack.h).
#pragma once

#include <cstdint>

namespace utilpack {

enum OverwriteStatus : std::int32_t {
    kOverwriteOk = 0,
    kOverwriteBadArgument = 1,
    kOverwriteCannotOpen = 2,
    kOverwriteNotRegular = 3,
    kOverwriteWriteError = 4,
    kOverwriteSyncError = 5,
};

OverwriteStatus OverwriteFile(const char* path, std::int32_t passes, std::int32_t align,
                              std::int32_t cluster);
bool NewFileCreatable(const char* path);

} // namespace utilpack
