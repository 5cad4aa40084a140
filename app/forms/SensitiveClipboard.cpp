/*
 * Puts text on the system clipboard together with a secret-hint format and keeps a SHA-256 digest
 * of it. ClearIfOurs clears the clipboard only while the hint is still present and the current
 * text has the same digest.
 */
#include "forms/SensitiveClipboard.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QByteArray Digest(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

void SensitiveClipboard::Put(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(kHintFormat), QByteArrayLiteral("secret"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(data); // the clipboard owns it from here
    putDigest_ = Digest(text);
}

void SensitiveClipboard::ClearIfOurs() {
    if (putDigest_.isEmpty()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    const bool ours = data != nullptr && data->hasFormat(QString::fromLatin1(kHintFormat)) &&
                      Digest(data->text()) == putDigest_;
    if (ours) clipboard->clear();
    // The digest is forgotten either way, so after one call a later ClearIfOurs does nothing until
    // the next Put.
    putDigest_.clear();
}
