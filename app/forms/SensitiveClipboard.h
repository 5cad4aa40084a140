// SensitiveClipboard: message text put on the clipboard as a password manager puts a password
// there, marked secret so that clipboard managers keep it out of their history, and taken off
// again on request only while the clipboard still holds it.
#pragma once

#include <QByteArray>
#include <QString>

class SensitiveClipboard {
  public:
    // The mark that KDE's Klipper and other clipboard managers honour.
    static constexpr const char* kHintFormat = "x-kde-passwordManagerHint";

    // Replaces the clipboard's content with the text, marked secret.
    void Put(const QString& text);
    // Clears the clipboard when it holds the text last put there; someone else's content,
    // copied since, is left alone.
    void ClearIfOurs();

  private:
    // A digest, not the text: the plaintext is not kept a second time for the comparison.
    QByteArray putDigest_;
};
