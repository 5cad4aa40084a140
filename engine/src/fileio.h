// fileio.h: the engine's file handling: whole reads and writes over POSIX descriptors, and an
// output file that can only ever remove the regular file this call itself created or truncated.
#pragma once

#include "UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tumbler {

class InputFile {
  public:
    InputFile() = default;
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // 0, or TUMBLER_ERR_INPUT_MISSING or TUMBLER_ERR_INPUT_OPEN.
    std::int32_t open(const char* path);
    // True at the end of the input. Looks one byte ahead; a read error here is kept for
    // the next read to report.
    bool at_end();
    // Reads up to count bytes (fewer only at the end); -1 on a read error. When the buffer
    // holds room bytes and room > count, the same read call also fetches the byte after
    // them as the look-ahead, so that at_end() need not read; the buffer's byte at count is
    // left as it was.
    long read(std::uint8_t* buffer, std::size_t count, std::size_t room = 0);
    void close();

  private:
    outside::UniqueFd fd_;
    int lookahead_ = -1; // a byte read ahead, not yet handed out
    bool failed_ = false;
    bool ended_ = false; // a read found the end
};

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile() { close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates the file; false when that fails.
    bool open(const char* path);
    // Writes everything; returns 0 or the errno of the failure.
    int write(const void* data, std::size_t count);
    int write2(const void* first, std::size_t first_count, const void* second,
               std::size_t second_count);
    // Forces written data to the disk (regular files only); false on failure.
    bool sync();
    // Length of what was written so far.
    std::uint64_t size() const;
    void close();
    // Removes the file if the path still names the regular file this object created or
    // truncated; never a device, folder or a file put there since.
    void remove();
    const std::string& path() const { return path_; }

  private:
    outside::UniqueFd fd_;
    std::string path_;
    bool regular_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::uint64_t written_ = 0;
};

// Opens the input, then creates or truncates the output (closing the input when that fails):
// 0, or TUMBLER_ERR_INPUT_MISSING / _INPUT_OPEN for the input and _OUTPUT_OPEN for the output.
std::int32_t open_files(InputFile& in, const char* input_path, OutputFile& out,
                        const char* output_path);

} // namespace tumbler
