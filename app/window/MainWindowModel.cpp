/*
 * Gathers pointers into this model's own controls, so they stay valid only while the model lives.
 */
#include "window/MainWindowModel.h"

std::vector<Control*> MainWindowModel::controls() {
    std::vector<Control*> all = {
        &optEncrypt,        &optDecrypt,   &cmdEncryptMessage, &cmdDecryptMessage,
        &cmdViewCiphertext, &cmdQuit,      &cmdQuickKey,       &cmdHideShowQuickKey,
        &cmdClearQuickKey,  &cmdHelp,      &lblQuillon,        &cmdClearTextbox,
        &cmdEnlargeTextbox, &txbText,      &txbQuickKey,       &lblAppendedFile,
        &lblTextbox,        &lblClipboard, &lblNoKeySpecified, &Frame1,
        &encryptFrame};
    // Each of the four arrays adds both of its controls, giving 29 pointers in all: 21 single
    // controls, then 8 file-row and textbox controls.
    for (auto* group : {&cmdLoadSaveTextbox, &cmdSpecifyFile, &cmdClearFile, &txbFile})
        for (Control& control : *group) all.push_back(&control);
    return all;
}
