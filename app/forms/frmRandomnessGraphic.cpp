/*
 * Shows a randomness report as a modal dialog with two side-by-side panels, plaintext at index 0
 * and ciphertext at index 1. Each panel has a heading, size and randomness labels, and a byte-pair
 * plot, all placed from twip tables. ShowReport copies the RandomnessReport's caption and panels
 * onto the widgets, so it must run again after the report changes. Closing the window resets the
 * report; the Close button only hides it.
 */
#include "forms/frmRandomnessGraphic.h"

#include "forms/BytePairPlot.h"
#include "forms/FormGeometry.h"
#include "message/RandomnessReport.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Left, top, width, height in twips.
struct Place {
    // In twips; TwipsRect converts them against this dialog.
    int left, top, width, height;
};
// Element 0 of each table is the plaintext panel and element 1 the ciphertext panel, matching
// kPanelNames.
constexpr std::array<Place, 2> kHeading{{{360, 120, 2775, 330}, {4425, 120, 2295, 330}}};
constexpr std::array<Place, 2> kSize{{{349, 460, 2850, 330}, {4420, 460, 2850, 330}}};
constexpr std::array<Place, 2> kRandomness{{{345, 795, 3810, 330}, {4425, 795, 3810, 330}}};
constexpr std::array<Place, 2> kPlot{{{240, 1140, 3870, 3870}, {4320, 1140, 3870, 3870}}};
constexpr Place kCloseButton{6880, 120, 1265, 330};
constexpr int kClientWidth = 8430;
constexpr int kClientHeight = 5220;

const char* const kPanelNames[2] = {"plaintext", "ciphertext"};

// For example, Indexed("lblSize", 1) gives "lblSize_1".
QString Indexed(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

} // namespace

frmRandomnessGraphic::frmRandomnessGraphic(RandomnessReport& report, QWidget* mainWindow)
    : QDialog(mainWindow), report_(report) {
    setObjectName(QStringLiteral("frmRandomnessGraphic"));
    setModal(true);
    setFont(LabelFont());
    const auto place = [this](QWidget& control, const Place& p) {
        control.setGeometry(TwipsRect(*this, p.left, p.top, p.width, p.height));
    };
    for (int i = 0; i < kPanels; ++i) {
        const QString panel = QLatin1String(kPanelNames[i]);
        Label1[i] = new QLabel(this);
        // The labels are heard by what they show; the plot, which shows no words, by a name.
        Label1[i]->setObjectName(Indexed("Label1", i));
        place(*Label1[i], kHeading[i]);
        lblSize[i] = new QLabel(this);
        lblSize[i]->setObjectName(Indexed("lblSize", i));
        place(*lblSize[i], kSize[i]);
        lblRandomness[i] = new QLabel(this);
        lblRandomness[i]->setObjectName(Indexed("lblRandomness", i));
        place(*lblRandomness[i], kRandomness[i]);
        picPic[i] = new BytePairPlot(this);
        NameControl(*picPic[i], Indexed("picPic", i), panel + QStringLiteral(" byte pair plot"));
        place(*picPic[i], kPlot[i]);
    }
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    place(*cmdClose, kCloseButton);
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &frmRandomnessGraphic::cmdClose_Click);
    // The client size is fixed, so the twip placements never need to reflow.
    setFixedSize(TwipsX(*this, kClientWidth), TwipsY(*this, kClientHeight));
    // This runs last because Form_Load writes to cmdClose and to every panel's widgets.
    Form_Load();
}

void frmRandomnessGraphic::Form_Load() {
    report_.Reset();
    cmdClose->setText(QStringLiteral("Close"));
    ShowReport();
}

void frmRandomnessGraphic::ShowReport() {
    setWindowTitle(report_.caption);
    for (int i = 0; i < kPanels; ++i) {
        const RandomnessPanel& panel = report_.panels[std::size_t(i)];
        Label1[i]->setText(panel.heading);
        lblSize[i]->setText(panel.sizeText);
        lblRandomness[i]->setText(panel.randomnessText);
        picPic[i]->PlotRandomness(panel.plotData);
    }
}

// exec blocks until cmdClose_Click hides the dialog; the caller supplies the close caption each
// time.
void frmRandomnessGraphic::ShowModally(const QString& closeCaption) {
    if (parentWidget()) setWindowIcon(parentWidget()->windowIcon());
    cmdClose->setText(closeCaption);
    exec();
}

// The report rebuilds its own language-dependent text, and then the widgets are refreshed from it.
void frmRandomnessGraphic::SetLanguageDependentCaptions(const QString& closeCaption) {
    report_.SetLanguageDependentText();
    cmdClose->setText(closeCaption);
    ShowReport();
}

void frmRandomnessGraphic::cmdClose_Click() {
    hide();
}

void frmRandomnessGraphic::showEvent(QShowEvent* event) {
    // The dialog is centred over the main window's top-level window each time it is shown.
    if (parentWidget()) CentreOver(*this, *parentWidget()->window());
    QDialog::showEvent(event);
}

// A title-bar close hides the dialog and resets the report, so the next showing starts from a
// reset report; the Close button keeps the report.
void frmRandomnessGraphic::closeEvent(QCloseEvent* event) {
    cmdClose_Click();
    Form_Load();
    event->accept();
}
