/*
 * Checks the randomness report window against the report it displays. Each test feeds bytes to one
 * RandomnessReport panel through ShowRandomness, then has frmRandomnessGraphic copy the report
 * into its labels and plot images with ShowReport. The test then reads those labels and images
 * back. A plot pixel (x, y) stands for the byte pair (first byte, second byte), and its grey level
 * rises with how often that pair occurs. Further tests cover the two ways of closing, modal
 * showing and placement over a parent. Google Test builds a fresh fixture for each test, so every
 * test starts from an untouched report and window.
 */
#include "FormsTestSupport.h"
#include "forms/BytePairPlot.h"
#include "forms/frmRandomnessGraphic.h"
#include "message/RandomnessReport.h"
#include "text/TextEntries.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// Bytes whose consecutive pairs are the given points.
QByteArray PairsOf(const std::vector<std::pair<int, int>>& points) {
    QByteArray data;
    // Each point becomes two bytes, x then y, so the pairs start at even offsets and x is the
    // first byte of its pair.
    for (const auto& [x, y] : points) {
        data.append(char(x));
        data.append(char(y));
    }
    return data;
}

// Every pair 0..255 x 0..255 exactly once.
QByteArray EveryPair() {
    QByteArray data;
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) data.append(char(x)).append(char(y));
    return data;
}

class RandomnessWindow : public ::testing::Test {
  protected:
    // Looks the entry up in the English program text, so expectations follow the text table rather
    // than literal strings.
    QString text(auto entry) const { return EnglishText().GetProgramText(entry); }
    // Measures and plots data in a panel as the encryption does, then shows it.
    void show(int panel, const QByteArray& data) {
        // The whole data length is passed as the size. The report keeps the result, and ShowReport
        // then copies it into the window.
        report_.ShowRandomness(RandomnessReport::Panel(panel), data.size(), data);
        window_.ShowReport();
    }
    // Returns a reference to the image of the panel's plot widget, so a later show changes what an
    // earlier call sees.
    const QImage& plot(int panel) const { return window_.picPic[panel]->image(); }

    // Describes what a fresh window shows before any report. TitleBarCloseStartsAfresh expects the
    // same after a title-bar close.
    void expectInitialState() {
        EXPECT_EQ(window_.windowTitle(), "Randomness report");
        const char* headings[] = {"Plaintext", "Ciphertext"};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(window_.Label1[i]->text(), headings[i]);
            EXPECT_EQ(window_.lblSize[i]->text(), "Size = 2,144,392 bytes");
            EXPECT_EQ(window_.lblRandomness[i]->text(), "Randomness = 0.393");
            EXPECT_EQ(LitPoints(plot(i)), 0) << "panel " << i;
        }
    }

    // Declared before the window, so the report is built first and destroyed last, outliving the
    // window that refers to it.
    RandomnessReport report_{TestUtilpack(), EnglishText()};
    frmRandomnessGraphic window_{report_, nullptr};
};

TEST_F(RandomnessWindow, PlotsEachBytePairAsOnePoint) {
    // Pairs repeat, so the known number of distinct points is what lights up.
    QByteArray data;
    // Each round of 0..255 makes the pairs (0, 1), (2, 3), ..., (254, 255). That is 128 distinct
    // pairs, seen 8 times each. Adding (10, 200) makes 129 lit points.
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b) data.append(char(b));
    data += PairsOf({{10, 200}});
    show(0, data);
    // A measured panel replaces the initial label with the randomness entry text followed by ": ".
    ASSERT_TRUE(window_.lblRandomness[0]->text().startsWith(text(Entry::kRandomness) + ": "))
        << window_.lblRandomness[0]->text().toStdString();
    EXPECT_EQ(LitPoints(plot(0)), 128 + 1);
    // The mask drops the alpha byte, so only the RGB colour decides whether a point is lit. The
    // transposed point (200, 10) must stay dark.
    EXPECT_NE(plot(0).pixel(10, 200) & 0xFFFFFF, 0u) << "x is the first byte, y the second";
    EXPECT_EQ(plot(0).pixel(200, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(LitPoints(plot(1)), 0) << "the other panel is untouched";
}

TEST_F(RandomnessWindow, EveryPairIsDrawnWithoutSampling) {
    show(1, EveryPair());
    // All 65,536 distinct pairs light up, so the plot draws every pair rather than a sample.
    EXPECT_EQ(LitPoints(plot(1)), 256 * 256);
}

// The grey level of the point (x, y).
int Grey(const QImage& image, int x, int y) {
    // qGray weights red, green and blue into one 0..255 level.
    return qGray(image.pixel(x, y));
}

TEST_F(RandomnessWindow, BrighterPointsAreMoreFrequentPairs) {
    // A text-like panel: one pair very common, one now and then, one once.
    const QByteArray data =
        PairsOf({{1, 2}}).repeated(5000) + PairsOf({{3, 4}}).repeated(40) + PairsOf({{5, 6}});
    show(0, data);
    EXPECT_EQ(Grey(plot(0), 1, 2), 255);
    EXPECT_GT(Grey(plot(0), 1, 2), Grey(plot(0), 3, 4));
    EXPECT_GT(Grey(plot(0), 3, 4), Grey(plot(0), 5, 6));
    EXPECT_GT(Grey(plot(0), 5, 6), 0) << "a pair seen once still shows";
}

TEST_F(RandomnessWindow, MegabytesOfRandomDataAreAnEvenGreyNotWhite) {
    QByteArray data(2'000'000, Qt::Uninitialized);
    QRandomGenerator generator(20261213);
    // fillRange writes 500,000 32-bit words, exactly the 2,000,000 bytes. The fixed seed makes
    // every run draw the same data.
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    show(1, data);
    // Each of the 65,536 pairs comes about 15 times: every point is lit, none stands out.
    double sum = 0;
    int brightest = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int grey = Grey(plot(1), x, y);
            sum += grey;
            brightest = std::max(brightest, grey);
        }
    // With about 1,000,000 pairs over 65,536 points, the mean must sit between 100 and 240 even
    // though the brightest point reaches 255.
    const double mean = sum / (256 * 256);
    EXPECT_EQ(LitPoints(plot(1)), 256 * 256);
    EXPECT_EQ(brightest, 255);
    EXPECT_GT(mean, 100);
    EXPECT_LT(mean, 240) << "a saturated plot is white all over";
}

TEST_F(RandomnessWindow, AnOddLastByteIsIgnored) {
    std::vector<std::pair<int, int>> diagonal;
    for (int i = 1; i <= 40; ++i) diagonal.emplace_back(i, i);
    // This gives 40 diagonal pairs plus one byte 7, 81 bytes in all. The last byte has no partner,
    // so no point (7, 0) may appear.
    show(0, PairsOf(diagonal) + QByteArray(1, char(7)));
    EXPECT_EQ(LitPoints(plot(0)), 40);
    EXPECT_EQ(plot(0).pixel(7, 0) & 0xFFFFFF, 0u) << "the lone byte makes no point";
}

TEST_F(RandomnessWindow, TooLittleDataKeepsThePreviousPlot) {
    // The first 2048 bytes of EveryPair are the pairs with x from 0 to 3, which makes 1024 lit
    // points.
    show(0, EveryPair().left(2048));
    // A copy is needed because plot() returns a reference that the next show could change.
    const QImage before = plot(0).copy();
    ASSERT_GT(LitPoints(before), 0);

    // 63 bytes are too few to measure. The label switches to the too-little-data text, while the
    // earlier plot stays as it was.
    show(0, QByteArray(63, char(0x55)));
    EXPECT_EQ(window_.lblRandomness[0]->text(), text(Entry::kTooLittleData));
    EXPECT_EQ(plot(0), before);
}

TEST_F(RandomnessWindow, ShowsTheReportsTexts) {
    const QByteArray package = EveryPair().left(3000);
    // FillPlaintextPanel fills panel 0 directly. The window takes the heading, size and randomness
    // text from the report unchanged.
    report_.FillPlaintextPanel(package);
    window_.ShowReport();
    EXPECT_EQ(window_.Label1[0]->text(), text(Entry::kPlaintext));
    EXPECT_EQ(window_.lblSize[0]->text(),
              text(Entry::kSize) + ": " + RandomnessReport::SizeText(3000));
    EXPECT_EQ(window_.lblRandomness[0]->text(), report_.panels[0].randomnessText);
    // The window title is taken from report_.caption on every ShowReport.
    report_.caption = "Ciphertext : /tmp/out.zip";
    window_.ShowReport();
    EXPECT_EQ(window_.windowTitle(), "Ciphertext : /tmp/out.zip");
}

TEST_F(RandomnessWindow, TitleBarCloseStartsAfresh) {
    expectInitialState();
    report_.FillPlaintextPanel(EveryPair());
    show(1, EveryPair());
    report_.caption = "Ciphertext : /tmp/out.zip";
    window_.ShowReport();
    window_.show();

    // Closing through the title bar resets the window and empties the plot data of both report
    // panels.
    window_.close();
    EXPECT_FALSE(window_.isVisible());
    expectInitialState();
    EXPECT_TRUE(report_.panels[0].plotData.isEmpty());
    EXPECT_TRUE(report_.panels[1].plotData.isEmpty());
}

TEST_F(RandomnessWindow, CloseButtonHidesAndKeepsTheContent) {
    show(0, EveryPair());
    window_.show();
    // The Close button only hides the window: the plot and the measured label stay.
    window_.cmdClose->click();
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(LitPoints(plot(0)), 256 * 256);
    EXPECT_NE(window_.lblRandomness[0]->text(), "Randomness = 0.393");
}

TEST_F(RandomnessWindow, WhatIsDrawnWhileHiddenIsShownWhenOpened) {
    ASSERT_FALSE(window_.isVisible());
    // Thirty-two copies of (255, 255) light only the bottom-right corner of the plot.
    std::vector<std::pair<int, int>> corner(32, {255, 255});
    show(0, PairsOf(corner));
    window_.show();
    // grab() renders the widget as it is on screen, showing that a plot drawn while hidden appears
    // once the window opens.
    const QImage onScreen = window_.picPic[0]->grab().toImage();
    EXPECT_NE(onScreen.pixel(onScreen.width() - 1, onScreen.height() - 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(onScreen.pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST_F(RandomnessWindow, ModalShowingTakesTheCloseCaption) {
    // The zero timer fires from inside ShowModally's event processing, where the window is already
    // modal. Clicking Close there ends the modal showing.
    QTimer::singleShot(0, &window_, [this] {
        EXPECT_TRUE(window_.isModal());
        window_.cmdClose->click();
    });
    window_.ShowModally(text(Entry::kCloseRandomness));
    EXPECT_EQ(window_.cmdClose->text(), text(Entry::kCloseRandomness));
    EXPECT_FALSE(window_.isVisible());
}

TEST(RandomnessWindowPlace, OpensCentredOverTheMainWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(100, 80, 1000, 800);
    mainWindow.show();
    RandomnessReport report(TestUtilpack(), EnglishText());
    // Given a parent, the window opens with its frame centred on the parent's frame.
    frmRandomnessGraphic window(report, &mainWindow);
    window.show();
    EXPECT_EQ(window.frameGeometry().center(), mainWindow.frameGeometry().center());
}

} // namespace
