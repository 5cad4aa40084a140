// The program text, the interface texts of the program, read at start-up from the
// program-text file beside the program through libutilpack.so and fetched by entry number and
// language.
#pragma once

#include "text/TextEntries.h"
#include "text/UserDialogs.h"

#include <QString>

class Utilpack;

// The file's full path: folder, a "/" unless the folder already ends with one, file name.
QString ProgramTextPath(const QString& programFolder, const QString& fileName);

// The message for a load status of 0 or below (what the user sees before the program ends).
QString ProgramTextLoadMessage(int status, const QString& path);

class ProgramText {
  public:
    // Longest text a lookup can return, in bytes.
    static constexpr int kBufferSize = 1024;
    // Language index while start-up runs: no language yet.
    static constexpr int kNoLanguage = -1;
    static constexpr int kEnglish = 0;

    explicit ProgramText(Utilpack& utilpack) : utilpack_(utilpack) {}

    // Loads the program-text file. On failure shows the reason (critical icon, OK, empty
    // title) and returns false; ending the program is the caller's.
    bool LoadProgramText(const QString& programFolder, const QString& fileName,
                         UserDialogs& dialogs);

    // The text of an entry in the current language; "" when there is none.
    QString GetProgramText(Entry entry) const;

    int LanguageIndex() const { return languageIndex_; }
    void SetLanguageIndex(int index) { languageIndex_ = index; }

  private:
    Utilpack& utilpack_;
    int languageIndex_ = kNoLanguage;
};
