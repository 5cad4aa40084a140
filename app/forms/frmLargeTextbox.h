// The large-textbox window: the main window's message text in a big resizable window, from
// which all or part of it can be copied to the clipboard, and whose edits can be kept (Save)
// or dropped (Close).
#pragma once

#include "forms/SensitiveClipboard.h"

#include <QDialog>

class ProgramText;
class QPlainTextEdit;
class QPushButton;

class frmLargeTextbox : public QDialog {
    Q_OBJECT
  public:
    // mainText: the main window's textbox, read at each showing and written by Save.
    frmLargeTextbox(QPlainTextEdit& mainText, const ProgramText& text, QWidget* mainWindow);

    // The captions from the program text (copy, Save) and the fixed "Close".
    void SetLanguageDependentCaptions();
    // Shows the window modally over the main window; afterwards the main textbox's caret is
    // at the start.
    void ShowModally();

    // Copies the selection, or all text, to the clipboard, marked secret for clipboard managers.
    void cmdCopyToClipboard_Click();
    // On quit: takes the copied text off the clipboard if it is still there.
    void ClearClipboardIfOurs() { clipboard_.ClearIfOurs(); }
    // Puts the text back into the main textbox and hides the window.
    void cmdSave_Click();
    // Hides the window; edits are dropped.
    void cmdCancel_Click();

    QPlainTextEdit* txbText = nullptr;
    QPushButton* cmdCopyToClipboard = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

  protected:
    // Each showing starts from the main textbox's text. (Activation would also follow a
    // return from another program and drop the user's edits.)
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Form_Activate();
    // Size and place: a large share of the screen, centred over the main window.
    void PlaceOver(const QWidget& main);
    void Form_Resize();
    void UpdateCopyCaption();

    QPlainTextEdit& mainText_;
    const ProgramText& text_;
    SensitiveClipboard clipboard_;
};
