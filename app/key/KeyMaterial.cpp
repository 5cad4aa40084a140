#include "key/KeyMaterial.h"

#include "text/CodePage.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"
#include "text/UserDialogs.h"

#include <QList>
#include <algorithm>

QString NormaliseKey(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if ((c.unicode() & 0xFFu) > kLastInsignificantCode) kept.append(c);
    return kept.toUpper();
}

QString EngineKey(const QString& quickKey) {
    QString key = NormaliseKey(quickKey);
    // Without a significant character the doubling below would never end.
    if (key.isEmpty()) return {};
    while (key.size() < kEngineKeyLength) key += key;
    return key.left(kEngineKeyLength);
}

SecretBytes EngineKeyBytes(const QString& quickKey) {
    QString key = EngineKey(quickKey);
    QByteArray bytes = ToWindows1252Lossy(key);
    SecretBytes secret(bytes.constData(), std::size_t(bytes.size()));
    // The copies on the way are wiped in place before they are freed.
    key.fill(QChar(0));
    bytes.fill('\0');
    return secret;
}

QString ComposedKeyText(const QString& keyText) {
    return keyText.normalized(QString::NormalizationForm_C);
}

bool DroppedByKeyRule(char32_t c) {
    // Blanks of any script are meant to be dropped, as spaces and tabs are.
    if (c <= kLastInsignificantCode || QChar::isSpace(c)) return false;
    const QString units = QString::fromUcs4(&c, 1);
    return std::any_of(units.begin(), units.end(), [](QChar unit) {
        return (unit.unicode() & 0xFFu) <= kLastInsignificantCode;
    });
}

QString KeyCharactersWithoutByte(const QString& keyText) {
    const auto hasByte = [](QChar c) { return c == u'?' || ToWindows1252Lossy(QString(c)) != "?"; };
    // Judged character by character as the key is kept, so that the message can name them;
    // what counts is what each one leaves in the engine key.
    QList<char32_t> found;
    for (const char32_t c : ComposedKeyText(keyText).toUcs4()) {
        const QString left = NormaliseKey(QString::fromUcs4(&c, 1));
        const bool unusable =
            DroppedByKeyRule(c) || !std::all_of(left.begin(), left.end(), hasByte);
        if (unusable && !found.contains(c)) found.append(c);
    }
    return QString::fromUcs4(found.constData(), found.size());
}

QString StoredKeyText(const QString& keyText) {
    QString stored = ComposedKeyText(keyText);
    while (stored.startsWith(u' ')) stored.remove(0, 1);
    while (stored.endsWith(u' ')) stored.chop(1);
    while (stored.contains(QStringLiteral("  ")))
        stored.replace(QStringLiteral("  "), QStringLiteral(" "));
    return stored;
}

void NoKeyMessage(UserDialogs& dialogs, const ProgramText& text, bool encryptMode) {
    const Entry title = encryptMode ? Entry::kEncryptTitle : Entry::kDecryptTitle;
    dialogs.showMessage({text.GetProgramText(Entry::kNoKeySpecified), text.GetProgramText(title),
                         MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok});
}
