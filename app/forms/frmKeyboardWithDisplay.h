// The key dialog: the user types the key or has one generated, sees how many significant
// characters it has and, once their number is allowed, its checksum and strength, and confirms
// it with Yes. The main window reads
// useThisKey and the key field after the modal dialog returns.
#pragma once

#include <QDialog>

class ProgramText;
class QLabel;
class QLineEdit;
class QPushButton;
class UserDialogs;

class frmKeyboardWithDisplay : public QDialog {
    Q_OBJECT
  public:
    frmKeyboardWithDisplay(const ProgramText& text, UserDialogs& dialogs, QWidget* mainWindow);

    // Captions of cmdYes, cmdNo and cmdCancel (and the window's) from the program text.
    void SetLanguageDependentCaptions();

    // The key as typed, or, after Yes, as it is kept.
    QString keyText() const;

    void txbKey_Change();
    // Confirms a usable key: it is kept without outer spaces and with single inner spaces,
    // useThisKey is set, keyConfirmed is emitted and the dialog hides. A key holding a
    // character that the engine key cannot tell apart is refused with a message instead.
    void cmdYes_Click();
    void cmdNo_Click();
    void cmdCancel_Click();
    // Fills the key field with a new random key; the field then shows its count, checksum
    // and strength as for a typed key. A failing random source is reported instead.
    void cmdGenerate_Click();

    bool useThisKey = false;
    int keyChecksum = 0;
    int minKeyLength = 16;
    int maxKeyLength = 64;
    // Colours of the key field, red in the low byte, then green, then blue.
    quint32 foreColor = 0x000000;
    quint32 backColor = 0xC0C000;

    QLineEdit* txbKey = nullptr;
    QLabel* lblEntertheKey = nullptr;
    QLabel* lblUseThisKey = nullptr;
    QLabel* lblChecksumIs = nullptr;
    QLabel* lblKeyStrength = nullptr; // beside the checksum: the key's strength in bits
    QLabel* lblWeakKey = nullptr;     // a warning under a typed key below kWeakKeyBits
    QPushButton* cmdGenerate = nullptr;
    QPushButton* cmdYes = nullptr;
    QPushButton* cmdNo = nullptr;
    QPushButton* cmdCancel = nullptr;

  signals:
    // A key was confirmed: the randomness of the last encryption no longer belongs to it, so
    // the main window disables cmdViewCiphertext.
    void keyConfirmed();

  protected:
    // Each showing starts afresh (activation would also follow the refusal message).
    void showEvent(QShowEvent* event) override;

  private:
    // The checksum and strength labels as wide as their words need.
    void FitKeyLabels();
    void Form_Activate();

    void ShowKeyStrength(bool valid);

    const ProgramText& text_;
    UserDialogs& dialogs_;
    QString generatedKey_; // the last key Generate put into the field, until the next showing
};
