/*
 * Holds the two panels of the randomness report (plaintext and ciphertext) and the lines they
 * show. Filling a panel records its size, writes the size line, then measures the data through
 * Utilpack and writes the randomness line. The kept size and figure kind let
 * SetLanguageDependentText rebuild every line in the current language. Until a panel is filled,
 * its sample text stays.
 */
#include "message/RandomnessReport.h"

#include "bindings/Utilpack.h"
#include "files/FileIo.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QLocale>

namespace {

// The measure's parameter: it judges each byte by its top six bits.
constexpr int kMeasureBins = 64;
// Data shorter than this is not measured and is shown as too little data.
constexpr qint64 kLeastMeasured = 64;

} // namespace

RandomnessReport::RandomnessReport(Utilpack& utilpack, const ProgramText& text, Plots plots)
    : utilpack_(utilpack), text_(text), plots_(plots) {
    Reset();
}

void RandomnessReport::Reset() {
    caption = QStringLiteral("Randomness report");
    panels[0] = {QStringLiteral("Plaintext"), QStringLiteral("Size = 2,144,392 bytes"),
                 QStringLiteral("Randomness = 0.393"), QByteArray()};
    panels[1] = {QStringLiteral("Ciphertext"), QStringLiteral("Size = 2,144,392 bytes"),
                 QStringLiteral("Randomness = 0.393"), QByteArray()};
    // A Sample figure and a size of -1 mark a panel with no real data. DescribeRandomness and
    // DescribeSize then leave the sample lines untouched.
    figures_ = {Figure::Sample, Figure::Sample};
    sizes_ = {-1, -1};
    outputPath_.clear();
}

void RandomnessReport::ClearRM() {
    // -1 stands for no measurement in each panel. Reset does not clear these values.
    RM = {-1, -1};
}

void RandomnessReport::ShowRandomness(Panel which, qint64 size, const QByteArray& data) {
    const auto index = static_cast<std::size_t>(which);
    if (size < kLeastMeasured) {
        figures_[index] = Figure::TooLittleData;
    } else {
        RM[index] = utilpack_.measureRandomness(data, kMeasureBins);
        // A negative result from the measure counts as not measured. Plot data is kept only for a
        // real measurement and only when plots are kept.
        figures_[index] = RM[index] >= 0 ? Figure::Measured : Figure::NotMeasured;
        if (RM[index] >= 0 && plots_ == Plots::Kept) panels[index].plotData = data;
    }
    DescribeRandomness(index);
}

void RandomnessReport::DescribeRandomness(std::size_t index) {
    QString& line = panels[index].randomnessText;
    switch (figures_[index]) {
    case Figure::Sample:
        break;
    case Figure::TooLittleData:
        line = text_.GetProgramText(Entry::kTooLittleData);
        break;
    case Figure::Measured:
        line = text_.GetProgramText(Entry::kRandomness) + QStringLiteral(": ") +
               QLocale::system().toString(RM[index], 'f', 3);
        break;
    case Figure::NotMeasured:
        line = text_.GetProgramText(Entry::kNotMeasured);
        break;
    }
}

void RandomnessReport::DescribeSize(std::size_t index) {
    if (sizes_[index] < 0) return;
    panels[index].heading =
        text_.GetProgramText(index == 0 ? Entry::kPlaintext : Entry::kCiphertext);
    panels[index].sizeText =
        text_.GetProgramText(Entry::kSize) + QStringLiteral(": ") + SizeText(sizes_[index]);
    // The caption uses the stored path, so a language change rebuilds it as well.
    if (index == 1)
        caption = text_.GetProgramText(Entry::kCiphertext) + QStringLiteral(" : ") + outputPath_;
}

void RandomnessReport::SetLanguageDependentText() {
    for (std::size_t index : {0u, 1u}) {
        DescribeSize(index);
        DescribeRandomness(index);
    }
}

void RandomnessReport::FillPlaintextPanel(const QByteArray& package) {
    sizes_[0] = package.size();
    DescribeSize(0);
    ShowRandomness(Panel::Plaintext, package.size(), package);
}

void RandomnessReport::FillCiphertextPanel(const QString& outputPath) {
    // Caption and heading are set before the read, so a failed read still shows the path. The size
    // and randomness lines then stay as they were.
    caption = text_.GetProgramText(Entry::kCiphertext) + QStringLiteral(" : ") + outputPath;
    panels[1].heading = text_.GetProgramText(Entry::kCiphertext);
    QByteArray data;
    if (!ReadFileToString(outputPath, data)) return;
    FillCiphertextPanel(outputPath, data);
}

void RandomnessReport::FillCiphertextPanel(const QString& outputPath, const QByteArray& data) {
    outputPath_ = outputPath;
    sizes_[1] = data.size();
    DescribeSize(1);
    ShowRandomness(Panel::Ciphertext, data.size(), data);
}

QString RandomnessReport::SizeText(qint64 size) {
    const QLocale locale = QLocale::system();
    // Example: 1536 bytes gives 1.50 Kb with the system's decimal sign. Counts under 1024 are
    // printed without locale grouping.
    if (size <= 0) return QStringLiteral("0 bytes");
    if (size < 1024) return QString::number(size) + QStringLiteral(" bytes");
    if (size < 1048576)
        return locale.toString(double(size) / 1024.0, 'f', 2) + QStringLiteral(" Kb");
    return locale.toString(double(size) / 1048576.0, 'f', 2) + QStringLiteral(" Mb");
}
