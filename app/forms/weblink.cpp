/*
 * Turns "http:" into "https:" in an address, hands the result to an opener and shows a message
 * when the opener's code is a failure. OpenWithDesktop is the default opener and maps the
 * desktop's yes or no onto kLaunched or kLaunchNoHandler.
 */
#include "forms/weblink.h"

#include "files/PathNames.h"
#include "text/UserDialogs.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

int OpenWithDesktop(const QString& address) {
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)) ? kLaunched
                                                                        : kLaunchNoHandler;
}

QString SecureWebAddress(const QString& address) {
    static const QRegularExpression http(QStringLiteral("http:"),
                                         QRegularExpression::CaseInsensitiveOption);
    return QString(address).replace(http, QStringLiteral("https:"));
}

void OpenWebLink(const QString& address, UserDialogs& dialogs, const WebOpener& opener) {
    const QString secured = SecureWebAddress(address);
    // Taken before opening; it is used only in the no-handler text.
    const QString extension = FileExtension(secured, true);
    const int result = opener(secured);
    // Any code above 32 counts as started, and nothing is shown.
    if (result > kLaunchFailedUpTo) return;

    QString text = QStringLiteral("Error launching web browser, error code = %1.").arg(result);
    switch (result) {
    case kLaunchNoHandler:
        text += QStringLiteral("\n\nFile extension '%1' is not associated with any application "
                               "program.")
                    .arg(extension);
        break;
    case kLaunchOutOfMemory:
        text += QStringLiteral("\n\nOut of memory.");
        break;
    case kLaunchNotFound:
        text += QStringLiteral("\n\nPlease try once more.");
        break;
    // Other failure codes get the number alone.
    default:
        break;
    }
    dialogs.showMessage({text, QStringLiteral("Cannot launch web browser"), MsgIcon::Exclamation,
                         MsgButtons::Ok, MsgAnswer::Ok});
}
