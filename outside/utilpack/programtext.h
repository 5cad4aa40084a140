// programtext.h: the program-text loader and store behind lt and gt (file layout: utilpack.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace utilpack {

// Texts by (entry, language).
class ProgramTexts {
  public:
    static std::uint32_t Key(std::int32_t entry, std::int32_t language) {
        return static_cast<std::uint32_t>(entry) * 8u + static_cast<std::uint32_t>(language);
    }
    const std::string* find(std::int32_t entry, std::int32_t language) const;
    // False when the pair already has a text.
    bool insert(std::int32_t entry, std::int32_t language, std::string text);
    std::size_t size() const { return texts_.size(); }
    std::size_t totalBytes() const { return totalBytes_; }
    void clear();

  private:
    std::unordered_map<std::uint32_t, std::string> texts_;
    std::size_t totalBytes_ = 0;
};

// Loads the file at path into texts; returns lt's status (utilpack.h).
std::int32_t LoadProgramTextFile(const char* path, ProgramTexts& texts);

// Parses one line (without its line end) numbered lineNumber; returns 0 or lt's status.
// overlong: the line was longer than what the caller kept of it.
std::int32_t ParseProgramTextLine(std::string_view line, std::int64_t lineNumber, bool overlong,
                                  ProgramTexts& texts);

// The length of the longest prefix of text[0..limit) that ends on a UTF-8 character boundary.
std::size_t Utf8CutLength(std::string_view text, std::size_t limit);

} // namespace utilpack
