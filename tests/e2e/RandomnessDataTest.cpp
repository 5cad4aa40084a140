// The randomness window's data: what is measured and plotted, the size texts, what an unreadable
// output file leaves, and when the view button may be used after an encryption.
#include "e2e_support.h"
#include "text/TextEntries.h"

#include <QLocale>
#include <cerrno>
#include <gmock/gmock.h>

using namespace e2e;

namespace {

// Digits after the locale's decimal point in a figure such as "Randomness: 0.987".
qsizetype Decimals(const QString& text) {
    return text.section(QLocale::system().decimalPoint(), -1).size();
}

using RandomnessData = PipelineTest;

} // namespace

TEST_F(RandomnessData, SixtyFourBytesAreMeasuredAndFewerLeaveThePanelAsItWas) {
    RandomnessReport& report = h->report;
    const QByteArray measured = RandomBytes(64, 1);
    report.ShowRandomness(RandomnessReport::Panel::Plaintext, measured.size(), measured);
    const double measure = report.RM[0];
    EXPECT_GT(measure, 0.0);
    EXPECT_TRUE(report.panels[0].randomnessText.startsWith(h->entry(Entry::kRandomness) +
                                                           QStringLiteral(": ")));
    EXPECT_EQ(Decimals(report.panels[0].randomnessText), 3);
    EXPECT_EQ(report.panels[0].plotData, measured);

    const QByteArray tooShort = RandomBytes(63, 2);
    report.ShowRandomness(RandomnessReport::Panel::Plaintext, tooShort.size(), tooShort);
    EXPECT_EQ(report.panels[0].randomnessText, h->entry(Entry::kTooLittleData));
    EXPECT_EQ(report.RM[0], measure);
    EXPECT_EQ(report.panels[0].plotData, measured);
    EXPECT_EQ(report.RM[1], -1.0) << "the other panel is not touched";
}

// The command-line tool's report measures as the window's does, but keeps no copy of the data.
TEST_F(RandomnessData, AReportWithoutPlotsMeasuresAlikeAndKeepsNoData) {
    RandomnessReport unplotted(h->utilpack, h->text, RandomnessReport::Plots::NotKept);
    const QByteArray measured = RandomBytes(4096, 3);
    for (RandomnessReport* report : {&h->report, &unplotted})
        report->ShowRandomness(RandomnessReport::Panel::Ciphertext, measured.size(), measured);
    EXPECT_EQ(unplotted.RM[1], h->report.RM[1]);
    EXPECT_EQ(unplotted.panels[1].randomnessText, h->report.panels[1].randomnessText);
    EXPECT_EQ(h->report.panels[1].plotData, measured);
    EXPECT_TRUE(unplotted.panels[1].plotData.isEmpty());
}

TEST_F(RandomnessData, SizeTextChangesUnitAtOneKilobyteAndOneMegabyte) {
    const QLocale locale = QLocale::system();
    const auto figure = [&](double value) { return locale.toString(value, 'f', 2); };
    struct Case {
        qint64 size;
        QString text;
    };
    const Case cases[] = {
        {0, QStringLiteral("0 bytes")},
        {1, QStringLiteral("1 bytes")},
        {1023, QStringLiteral("1023 bytes")},
        {1024, figure(1.0) + QStringLiteral(" Kb")},
        {1536, figure(1.5) + QStringLiteral(" Kb")},
        {1048575, figure(1048575.0 / 1024.0) + QStringLiteral(" Kb")},
        {1048576, figure(1.0) + QStringLiteral(" Mb")},
        {3 * 1048576 + 524288, figure(3.5) + QStringLiteral(" Mb")},
    };
    for (const Case& c : cases) EXPECT_EQ(RandomnessReport::SizeText(c.size), c.text) << c.size;
}

TEST_F(RandomnessData, UnreadableOutputFileKeepsTheCiphertextPanel) {
    RandomnessReport& report = h->report;
    const QString readable = work(QStringLiteral("readable.zip"));
    WriteBytes(readable, RandomBytes(5000, 3));
    report.FillCiphertextPanel(readable);
    const RandomnessPanel before = report.panels[1];
    const double measure = report.RM[1];
    EXPECT_EQ(before.sizeText,
              h->entry(Entry::kSize) + QStringLiteral(": ") + RandomnessReport::SizeText(5000));
    EXPECT_GT(measure, 0.0);

    const QString missing = work(QStringLiteral("missing.zip"));
    report.FillCiphertextPanel(missing);
    EXPECT_EQ(report.caption, h->entry(Entry::kCiphertext) + QStringLiteral(" : ") + missing);
    EXPECT_EQ(report.panels[1].heading, h->entry(Entry::kCiphertext));
    EXPECT_EQ(report.panels[1].sizeText, before.sizeText);
    EXPECT_EQ(report.panels[1].randomnessText, before.randomnessText);
    EXPECT_EQ(report.panels[1].plotData, before.plotData);
    EXPECT_EQ(report.RM[1], measure);
}

// The view button is offered after an encryption only when both measures are above 0. A package
// whose bytes all fall into one symbol of the measure (the digits 0 to 3 share their top six
// bits) measures exactly 0: it is shown and plotted, but the button stays disabled.
TEST_F(RandomnessData, ViewButtonNeedsBothMeasuresAboveZero) {
    struct Case {
        const char* what;
        QString text;
        QString fileName;
        QByteArray content;
        bool viewable;
    };
    const Case cases[] = {
        {"uniform plaintext", QString(100, QLatin1Char('1')), QStringLiteral("000"),
         QByteArray(1000, '0'), false},
        {"varied plaintext", QStringLiteral("Figures for the third quarter."),
         QStringLiteral("figures.bin"), RandomBytes(1000, 4), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString appended = work(c.fileName);
        WriteBytes(appended, c.content);
        ASSERT_EQ(h->encrypt(c.text, appended, work(QStringLiteral("out%1.zip").arg(++n))),
                  Outcome::Done)
            << h->lastMessage().text.toStdString();
        EXPECT_GT(h->report.RM[1], 0.0);
        EXPECT_FALSE(h->report.panels[0].plotData.isEmpty());
        EXPECT_EQ(h->model.cmdViewCiphertext.enabled, c.viewable);
        if (!c.viewable) {
            EXPECT_EQ(h->report.RM[0], 0.0);
            EXPECT_EQ(h->report.panels[0].randomnessText,
                      h->entry(Entry::kRandomness) + QStringLiteral(": ") +
                          QLocale::system().toString(0.0, 'f', 3));
        }
    }
}

// The panel measures the bytes that were written, never the file that stands under the
// output's name afterwards (which anyone who may write in its folder can swap): an output that
// cannot be read by its name changes nothing of the panel.
TEST_F(RandomnessData, OutputUnreadableForThePanelAfterASuccessfulEncryption) {
    const RandomnessPanel initial = h->report.panels[1];
    const QString out = work(QStringLiteral("out.zip"));
    WriteBytes(work(QStringLiteral("data.bin")), RandomBytes(2000, 5));
    {
        const Fault unreadable(Op::Read, "/out.zip", EIO);
        ASSERT_EQ(
            h->encrypt(QStringLiteral("Data attached."), work(QStringLiteral("data.bin")), out),
            Outcome::Done);
        EXPECT_EQ(unreadable.hits(), 0) << "the output was read back by its name";
    }
    EXPECT_TRUE(h->lastMessage().text.startsWith(h->entry(Entry::kEncryptedWithFile)));
    const QByteArray written = ReadBytes(out);
    EXPECT_TRUE(written.startsWith("PK"));
    EXPECT_GT(h->report.RM[1], 0.0);
    EXPECT_NE(h->report.panels[1].sizeText, initial.sizeText);
    EXPECT_TRUE(h->report.panels[1].sizeText.contains(RandomnessReport::SizeText(written.size())));
    EXPECT_TRUE(h->model.cmdViewCiphertext.enabled);
    EXPECT_THAT(FilesBelow(tempBase()), ::testing::IsEmpty());
}
