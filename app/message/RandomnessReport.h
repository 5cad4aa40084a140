// RandomnessReport: the randomness window's content without widgets: for the plaintext (panel 0)
// and the ciphertext (panel 1), the size, the randomness figure and the bytes whose consecutive
// pairs are plotted as points. The window draws what this holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

class ProgramText;
class Utilpack;

struct RandomnessPanel {
    QString heading;
    QString sizeText;
    QString randomnessText;
    // The data plotted: byte pairs (1st, 2nd), (3rd, 4th), ... as points (x, y); an odd last
    // byte is ignored. Empty: a cleared plot.
    QByteArray plotData;
};

class RandomnessReport {
  public:
    // The two panels, in the order of panels and RM.
    enum class Panel : std::size_t { Plaintext = 0, Ciphertext = 1 };

    // Whether the panels keep the data they plot: a report that nobody shows (the command-line
    // tool's) has no use for a copy of each message's plaintext.
    enum class Plots { Kept, NotKept };

    RandomnessReport(Utilpack& utilpack, const ProgramText& text, Plots plots = Plots::Kept);

    // The window's initial state: caption, headings and sample texts, empty plots.
    void Reset();
    // Both measures to -1 (none).
    void ClearRM();
    // The panel's randomness figure and plot for data of size bytes.
    void ShowRandomness(Panel which, qint64 size, const QByteArray& data);
    // Panel 0 from the message package as built so far (never the filler or the digest).
    void FillPlaintextPanel(const QByteArray& package);
    // Panel 1 from the output file; a file that cannot be read leaves the panel as it was.
    void FillCiphertextPanel(const QString& outputPath);
    // The same from the bytes that were written to outputPath.
    void FillCiphertextPanel(const QString& outputPath, const QByteArray& data);

    // The texts of what the report holds, again in the program text's current language.
    void SetLanguageDependentText();

    // "0 bytes", "512 bytes", "1.50 Kb", "2.00 Mb" in the system's number format.
    static QString SizeText(qint64 size);

    QString caption;
    std::array<RandomnessPanel, 2> panels;
    std::array<double, 2> RM{-1, -1};

  private:
    // What a panel's randomness line says.
    enum class Figure { Sample, TooLittleData, Measured, NotMeasured };
    void DescribeRandomness(std::size_t index);
    void DescribeSize(std::size_t index);

    std::array<Figure, 2> figures_{Figure::Sample, Figure::Sample};
    std::array<qint64, 2> sizes_{-1, -1};
    QString outputPath_;
    Utilpack& utilpack_;
    const ProgramText& text_;
    Plots plots_;
};
