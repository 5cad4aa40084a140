// Opening a web address in the user's web browser, with the program's own message when no
// browser can be started.
#pragma once

#include <QString>
#include <functional>

class UserDialogs;

// What an attempt to open an address gave, in the codes of the program's messages: above
// kLaunchFailedUpTo the browser was started; at or below it the number names the failure.
enum LaunchResult : int {
    kLaunchNotFound = 2,
    kLaunchOutOfMemory = 8,
    kLaunchNoHandler = 31,
    kLaunchFailedUpTo = 32,
    kLaunched = 33,
};

// Opens an address and returns a LaunchResult code.
using WebOpener = std::function<int(const QString& address)>;

// The desktop's handler for the address (QDesktopServices): kLaunched, or kLaunchNoHandler
// when no handler could be started.
int OpenWithDesktop(const QString& address);

// The address with every "http:", in any letter case, made "https:".
QString SecureWebAddress(const QString& address);

// Opens the secured address through opener; a failure is shown as a message (exclamation
// icon, titled "Cannot launch web browser").
void OpenWebLink(const QString& address, UserDialogs& dialogs,
                 const WebOpener& opener = OpenWithDesktop);
