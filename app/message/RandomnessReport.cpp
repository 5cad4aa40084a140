#include "message/RandomnessReport.h"

#include "bindings/Utilpack.h"
#include "files/FileIo.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QLocale>

namespace {

// The measure's parameter: it judges each byte by its top six bits.
constexpr int kMeasureBins = 64;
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
}

void RandomnessReport::ClearRM() {
    RM = {-1, -1};
}

void RandomnessReport::ShowRandomness(Panel which, qint64 size, const QByteArray& data) {
    const auto index = static_cast<std::size_t>(which);
    RandomnessPanel& panel = panels[index];
    if (size < kLeastMeasured) {
        panel.randomnessText = text_.GetProgramText(Entry::kTooLittleData);
        return;
    }
    RM[index] = utilpack_.measureRandomness(data, kMeasureBins);
    if (RM[index] >= 0) {
        panel.randomnessText = text_.GetProgramText(Entry::kRandomness) + QStringLiteral(": ") +
                               QLocale::system().toString(RM[index], 'f', 3);
        if (plots_ == Plots::Kept) panel.plotData = data;
    } else {
        panel.randomnessText = text_.GetProgramText(Entry::kNotMeasured);
    }
}

void RandomnessReport::FillPlaintextPanel(const QByteArray& package) {
    panels[0].heading = text_.GetProgramText(Entry::kPlaintext);
    panels[0].sizeText =
        text_.GetProgramText(Entry::kSize) + QStringLiteral(": ") + SizeText(package.size());
    ShowRandomness(Panel::Plaintext, package.size(), package);
}

void RandomnessReport::FillCiphertextPanel(const QString& outputPath) {
    caption = text_.GetProgramText(Entry::kCiphertext) + QStringLiteral(" : ") + outputPath;
    panels[1].heading = text_.GetProgramText(Entry::kCiphertext);
    QByteArray data;
    if (!ReadFileToString(outputPath, data)) return;
    FillCiphertextPanel(outputPath, data);
}

void RandomnessReport::FillCiphertextPanel(const QString& outputPath, const QByteArray& data) {
    caption = text_.GetProgramText(Entry::kCiphertext) + QStringLiteral(" : ") + outputPath;
    panels[1].heading = text_.GetProgramText(Entry::kCiphertext);
    panels[1].sizeText =
        text_.GetProgramText(Entry::kSize) + QStringLiteral(": ") + SizeText(data.size());
    ShowRandomness(Panel::Ciphertext, data.size(), data);
}

QString RandomnessReport::SizeText(qint64 size) {
    const QLocale locale = QLocale::system();
    if (size <= 0) return QStringLiteral("0 bytes");
    if (size < 1024) return QString::number(size) + QStringLiteral(" bytes");
    if (size < 1048576)
        return locale.toString(double(size) / 1024.0, 'f', 2) + QStringLiteral(" Kb");
    return locale.toString(double(size) / 1048576.0, 'f', 2) + QStringLiteral(" Mb");
}
