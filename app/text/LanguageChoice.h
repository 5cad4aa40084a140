// LanguageChoice: which of the program text's six languages the user gets. The desktop's
// locale chooses at first, as every program of a Linux desktop does; a language picked in the
// window is remembered and wins from then on.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <array>
#include <optional>

// A language of the program text: its index in the program-text file, the code that names its
// help file and Qt's translations, and its name as its speakers write it.
// qtLocale names the toolkit's own translation (Portuguese is the Brazilian one, as the program
// text's is).
struct LanguageInfo {
    int index;
    const char* code;
    const char* ownName;
    const char* qtLocale;
};

inline constexpr std::array<LanguageInfo, 6> kLanguages{{
    {0, "en", "English", "en"},
    {1, "de", "Deutsch", "de"},
    {2, "es", "Español", "es"},
    {3, "pt", "Português", "pt_BR"},
    {4, "it", "Italiano", "it"},
    {5, "fr", "Français", "fr"},
}};

// The language index of a locale name ("de_DE.UTF-8@euro", "pt_BR", "fr"); none for "C",
// "POSIX" and a language that the program text lacks.
std::optional<int> LanguageOfLocaleName(const QString& localeName);

// The language the environment asks for, as gettext reads it: the first known language of the
// colon-separated LANGUAGE list, then the locale of LC_ALL, LC_MESSAGES or LANG (the first one
// set). LANGUAGE is ignored under the "C" or "POSIX" locale, so that "LC_ALL=C" gives plain
// English output for scripts. English when none of them names one of the six languages.
int LanguageFromEnvironment(const QProcessEnvironment& environment);

// The code of a language index ("en" for one out of range).
QString LanguageCode(int index);

// The language picked in the window, remembered in the user's settings file
// (~/.config/Sealpost/Sealpost.conf, below $XDG_CONFIG_HOME when that is set).
std::optional<int> RememberedLanguage();
void RememberLanguage(int index);
QString SettingsFilePath();

// The window's language at start-up: the remembered one, else the environment's.
int StartupLanguage(const QProcessEnvironment& environment);

// The help file in a language, "slp_help.<code>.txt" in the program's folder, and the English
// "slp_help.txt" when that language has none.
QString HelpFilePath(const QString& programFolder, int index);
