// The randomness window: for the plaintext (panel 0) and the ciphertext (panel 1) a heading,
// the size, the randomness figure and a plot of the data's byte pairs, as the RandomnessReport
// holds them. The report is filled by the encryption; the window shows it.
#pragma once

#include <QDialog>
#include <array>

class BytePairPlot;
class QLabel;
class QPushButton;
class RandomnessReport;

class frmRandomnessGraphic : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kPanels = 2;

    // mainWindow: the window it is centred over and modal to.
    frmRandomnessGraphic(RandomnessReport& report, QWidget* mainWindow);

    // The initial state: the report's initial texts and empty plots, shown at once.
    void Form_Load();
    // Shows what the report holds now; drawing into the hidden window is kept for its showing.
    void ShowReport();
    // Shows the window modally with closeCaption on cmdClose; returns when it is hidden or
    // closed.
    void ShowModally(const QString& closeCaption);
    // The report's texts and the close caption in the program text's current language.
    void SetLanguageDependentCaptions(const QString& closeCaption);
    // Hides the window, keeping its content.
    void cmdClose_Click();

    std::array<QLabel*, kPanels> Label1{};
    std::array<QLabel*, kPanels> lblSize{};
    std::array<QLabel*, kPanels> lblRandomness{};
    std::array<BytePairPlot*, kPanels> picPic{};
    QPushButton* cmdClose = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    // The title-bar close: the window starts afresh at its next showing.
    void closeEvent(QCloseEvent* event) override;

  private:
    RandomnessReport& report_;
};
