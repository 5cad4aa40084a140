// ChooserFolders: the folder that each file and folder choice of the window last used, kept
// across runs in the user's settings (~/.config/Sealpost/Sealpost.conf), so that every chooser
// opens where the user works with it. Only folders are kept, never a file's name: the names of
// messages and attachments say what a user sends to whom.
#pragma once

#include "text/UserDialogs.h"

#include <QString>

class ChooserFolders {
  public:
    // The folder to open the chooser in; "" when none is kept or it is gone.
    QString folderFor(Chooser chooser) const;
    // Keeps the folder of a chosen file, or a chosen folder itself.
    void rememberChoice(Chooser chooser, const QString& chosenPath);
};
