/*
 * Maps locale names and the environment to an index in kLanguages, and keeps the user's pick in a
 * QSettings file. LanguageFromEnvironment reads LC_ALL, LC_MESSAGES or LANG, then LANGUAGE,
 * through LanguageOfLocaleName. StartupLanguage lets the remembered pick win over the environment.
 * Each settings call opens its own QSettings object, which is destroyed on return.
 */
#include "text/LanguageChoice.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace {

constexpr const char* kOrganisation = "Sealpost";
constexpr const char* kApplication = "Sealpost";
constexpr const char* kLanguageKey = "language";

// The user's own settings file; on Linux ~/.config/Sealpost/Sealpost.conf.
std::unique_ptr<QSettings> UserSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kOrganisation),
                                       QString::fromLatin1(kApplication));
}

std::optional<int> LanguageOfCode(const QString& code) {
    for (const LanguageInfo& language : kLanguages)
        if (code == QLatin1String(language.code)) return language.index;
    return std::nullopt;
}

// The locale under which gettext ignores LANGUAGE ("C.UTF-8" is not one of them).
bool IsPlainLocale(const QString& localeName) {
    return localeName == QLatin1String("C") || localeName == QLatin1String("POSIX");
}

} // namespace

std::optional<int> LanguageOfLocaleName(const QString& localeName) {
    // language[_territory][.codeset][@modifier]: only the language counts.
    QString code = localeName.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    // For example, "de_DE.UTF-8@euro" becomes "de_DE.UTF-8", then "de_DE", then "de"; "pt-BR"
    // becomes "pt" and "FR" becomes "fr".
    code = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    return LanguageOfCode(code);
}

int LanguageFromEnvironment(const QProcessEnvironment& environment) {
    QString locale;
    // The first of these that is non-empty wins. When all three are unset, locale stays empty,
    // which is not a plain locale, so LANGUAGE is still consulted.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QString::fromLatin1(name));
        if (!locale.isEmpty()) break;
    }
    if (!IsPlainLocale(locale)) {
        const QStringList preferred = environment.value(QStringLiteral("LANGUAGE"))
                                          .split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& name : preferred)
            if (const std::optional<int> index = LanguageOfLocaleName(name)) return *index;
    }
    // An empty or unknown locale gives English (index 0).
    return LanguageOfLocaleName(locale).value_or(kLanguages[0].index);
}

QString LanguageCode(int index) {
    for (const LanguageInfo& language : kLanguages)
        if (language.index == index) return QString::fromLatin1(language.code);
    // An index with no entry in kLanguages falls back to "en".
    return QString::fromLatin1(kLanguages[0].code);
}

std::optional<int> RememberedLanguage() {
    return LanguageOfCode(UserSettings()->value(QString::fromLatin1(kLanguageKey)).toString());
}

void RememberLanguage(int index) {
    const std::unique_ptr<QSettings> settings = UserSettings();
    settings->setValue(QString::fromLatin1(kLanguageKey), LanguageCode(index));
    // sync writes the value out now, before the settings object goes away.
    settings->sync();
}

QString SettingsFilePath() {
    return UserSettings()->fileName();
}

int StartupLanguage(const QProcessEnvironment& environment) {
    // value_or's argument is evaluated first, so the environment is read even when a language was
    // remembered.
    return RememberedLanguage().value_or(LanguageFromEnvironment(environment));
}

QString HelpFilePath(const QString& programFolder, int index) {
    const QString folder =
        programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/');
    // English never looks for a translated file; a missing or non-regular translated file falls
    // back to slp_help.txt.
    if (index != kLanguages[0].index) {
        const QString translated =
            folder + QStringLiteral("slp_help.%1.txt").arg(LanguageCode(index));
        if (QFileInfo(translated).isFile()) return translated;
    }
    return folder + QStringLiteral("slp_help.txt");
}
