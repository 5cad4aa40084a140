/*
 * Turns the user's key text into the engine key, first as text and then as bytes, and shows the
 * missing-key message. EngineKey builds on NormaliseKey, and EngineKeyBytes builds on EngineKey.
 */
#include "QuickKey.h"

#include "CodePage.h"
#include "Language.h"
#include "TextEntries.h"
#include "UserDialogs.h"

QString NormaliseKey(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if ((c.unicode() & 0xFFu) > 32) kept.append(c);
    return kept.toUpper();
}

QString EngineKey(const QString& quickKey) {
    QString key = NormaliseKey(quickKey);
    // Without a significant character the doubling below would never end.
    if (key.isEmpty()) return {};
    while (key.size() < kEngineKeyLength) key += key;
    return key.left(kEngineKeyLength);
}

QByteArray EngineKeyBytes(const QString& quickKey) {
    return ToWindows1252Lossy(EngineKey(quickKey));
}

void NoKeyMessage(UserDialogs& dialogs, const ProgramText& text, bool encryptMode) {
    const int title = encryptMode ? Entry::kEncryptTitle : Entry::kDecryptTitle;
    dialogs.showMessage({text.GetProgramText(Entry::kNoKeySpecified), text.GetProgramText(title),
                         MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok});
}
