// The randomness measure: random data scores high at every size, text and constant data low,
// and streaming it through the counter (or a file) gives the same figure as measuring it whole.
#include "randomness.h"

#include "OutsideTestSupport.h"
#include "bindings/SharedLibrary.h"
#include "bindings/Squeeze.h"
#include "bindings/Utilpack.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using outside_test::RandomBytes;
using outside_test::ReadFile;
using outside_test::TempFolder;
using outside_test::WriteFile;

// Passes the array's bytes and length to sealpost::RandomnessMeasure with the given bin count.
double Measure(const QByteArray& data, int bins) {
    return sealpost::RandomnessMeasure(reinterpret_cast<const unsigned char*>(data.constData()),
                                       static_cast<std::size_t>(data.size()), bins);
}

// A script's name and the sentences that TextSample draws from.
struct Language {
    const char* name;
    std::vector<const char*> sentences;
};

// The list is built once. Its scripts differ in bytes per character: ASCII English, German with
// two-byte umlauts, two-byte Greek and Cyrillic, and three-byte Chinese.
const std::vector<Language>& Languages() {
    static const std::vector<Language> languages = {
        {"English",
         {"This morning we went to the park and saw many beautiful flowers.",
          "He reads a book about the history of England every evening.",
          "The weather was fine, and the children played outside until dinner.",
          "Please send me the report before Friday, so that I can read it over the weekend.",
          "Our train was late again, which nobody found surprising any more.",
          "She opened the window and listened to the rain on the roof."}},
        {"German",
         {"Heute Morgen sind wir in den Park gegangen und haben viele schöne Blumen gesehen.",
          "Er liest jeden Abend ein Buch über die Geschichte Deutschlands.",
          "Das Wetter war gut, und die Kinder spielten draußen bis zum Abendessen.",
          "Bitte schicken Sie mir den Bericht vor Freitag, damit ich ihn lesen kann.",
          "Unser Zug hatte wieder Verspätung, was niemanden mehr überraschte.",
          "Sie öffnete das Fenster und hörte dem Regen auf dem Dach zu."}},
        {"Greek",
         {"Σήμερα το πρωί πήγαμε στο πάρκο και είδαμε πολλά όμορφα λουλούδια.",
          "Διαβάζει ένα βιβλίο για την ιστορία της Ελλάδας κάθε βράδυ.",
          "Ο καιρός ήταν καλός και τα παιδιά έπαιζαν έξω μέχρι το δείπνο.",
          "Παρακαλώ στείλτε μου την αναφορά πριν από την Παρασκευή.",
          "Το τρένο μας άργησε ξανά, κάτι που δεν εξέπληξε κανέναν.",
          "Άνοιξε το παράθυρο και άκουγε τη βροχή στη στέγη."}},
        {"Chinese",
         {"今天早上我们去了公园，看到了很多美丽的花。", "他每天晚上都读一本关于中国历史的书。",
          "天气很好，孩子们在外面一直玩到吃晚饭。",
          "请在星期五之前把报告发给我，这样我周末可以看。",
          "我们的火车又晚点了，已经没有人感到奇怪。", "她打开窗户，听着雨落在屋顶上的声音。"}},
        {"Russian",
         {"Сегодня утром мы пошли в парк и увидели много красивых цветов.",
          "Он читает книгу об истории России каждый вечер.",
          "Погода была хорошая, и дети играли на улице до самого ужина.",
          "Пожалуйста, пришлите мне отчёт до пятницы, чтобы я мог его прочитать.",
          "Наш поезд снова опоздал, и это уже никого не удивило.",
          "Она открыла окно и слушала дождь на крыше."}},
    };
    return languages;
}

// Sentences in a seeded random order, with an occasional paragraph break, cut to size bytes.
QByteArray TextSample(const Language& language, qsizetype size, std::uint32_t seed) {
    // The seeded generator makes each sample the same on every run for a given seed.
    std::mt19937 generator(seed);
    QByteArray text;
    while (text.size() < size) {
        const auto& sentences = language.sentences;
        // Each round draws twice, once for the sentence and once for the separator; a separator is
        // a paragraph break one time in five.
        text += sentences[generator() % sentences.size()];
        text += (generator() % 5 == 0) ? "\n\n" : " ";
    }
    // The cut can split a multi-byte character, which the byte-wise measure accepts.
    text.truncate(size);
    return text;
}

// --- random data ---------------------------------------------------------------------------

class RandomDataMeasure : public ::testing::TestWithParam<qsizetype> {};

TEST_P(RandomDataMeasure, LooksRandomAtEverySize) {
    // The seed is fixed, so a failing size fails again with the same bytes.
    const QByteArray data = RandomBytes(GetParam(), 20240601);
    EXPECT_GE(Measure(data, 256), 0.8);
    // The measure has 1.0 as its upper bound.
    EXPECT_LE(Measure(data, 256), 1.0);
    // Callers of the in-memory measure pass 64, and only for 64 bytes or more.
    if (data.size() >= 64) {
        EXPECT_GE(Measure(data, 64), 0.8);
    }
}

// The sizes run from single bytes through the 64 and 256 boundaries and odd lengths up to 8 MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, RandomDataMeasure,
                         ::testing::Values(1, 2, 3, 5, 16, 63, 64, 65, 255, 1000, 4096, 65537,
                                           1 << 20, 8 << 20));

// --- text ----------------------------------------------------------------------------------

class TextMeasure : public ::testing::TestWithParam<qsizetype> {};

TEST_P(TextMeasure, TextInEveryScriptLooksStructured) {
    const qsizetype size = GetParam();
    // From 4 KiB on every script stays clearly low. Below that, whole bytes of a script with
    // three-byte characters (Chinese) come closer (0.76 at 200 bytes), yet stay under the
    // engine's 0.8 threshold; the alphabetic scripts stay under 0.65 at every size.
    const double limit = size >= 4096 ? 0.7 : 0.78;
    for (const Language& language : Languages()) {
        const QByteArray text = TextSample(language, size, 4242);
        for (int bins : {256, 64}) {
            EXPECT_LE(Measure(text, bins), limit) << language.name << ", bins " << bins;
            // Real text is never scored as constant data.
            EXPECT_GT(Measure(text, bins), 0.0) << language.name << ", bins " << bins;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextMeasure,
                         ::testing::Values(200, 300, 600, 1024, 4096, 10000, 200000, 3 << 20));

// --- constant data, invalid input ---------------------------------------------------------

TEST(RandomnessMeasure, ConstantDataMeasuresZero) {
    // Constant data scores exactly 0 from 2 bytes up, for every valid bin count including 2.
    for (qsizetype size : {2, 64, 1000, 1 << 20}) {
        for (int bins : {256, 64, 2}) {
            EXPECT_EQ(Measure(QByteArray(size, 'x'), bins), 0.0) << size << " bytes, bins " << bins;
        }
    }
}

TEST(RandomnessMeasure, EmptyDataOrInvalidBinsGiveMinusOne) {
    const QByteArray data = RandomBytes(100, 1);
    EXPECT_EQ(Measure(QByteArray(), 256), -1.0);
    // These bin counts are rejected with -1: negatives, 0, 1, values that are not powers of two,
    // and powers above 256.
    for (int bins : {-64, 0, 1, 3, 48, 100, 255, 257, 512}) {
        EXPECT_EQ(Measure(data, bins), -1.0) << "bins " << bins;
    }
    // Every power of two from 2 to 256 is accepted.
    for (int bins : {2, 4, 8, 16, 32, 64, 128, 256}) {
        EXPECT_GE(Measure(data, bins), 0.0) << "bins " << bins;
    }
}

TEST(RandomnessMeasure, StreamingInAnyChunksGivesTheSameFigure) {
    // Odd chunk lengths make byte pairs straddle the chunks.
    const QByteArray data = TextSample(Languages()[1], 50001, 9) + RandomBytes(30001, 9);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    for (int bins : {256, 64}) {
        // With a chunk of 1, every byte pair crosses a call. 65535 is odd, so pairs also straddle
        // the large chunks.
        for (std::size_t chunk : {1u, 3u, 4096u, 65535u}) {
            // A fresh counter per run: bytes go in through add, and measure reads the figure at
            // the end.
            sealpost::RandomnessCounter counter(bins);
            for (std::size_t offset = 0; offset < static_cast<std::size_t>(data.size());
                 offset += chunk) {
                // The last chunk is cut to what remains. For example, 80002 = 19 × 4096 + 2178,
                // and 80002 = 26667 × 3 + 1.
                counter.add(bytes + offset,
                            std::min(chunk, static_cast<std::size_t>(data.size()) - offset));
            }
            // EXPECT_DOUBLE_EQ allows a difference of up to 4 ULPs, so summing in another order
            // may still pass.
            EXPECT_DOUBLE_EQ(counter.measure(), Measure(data, bins))
                << "chunk " << chunk << ", bins " << bins;
        }
    }
}

// --- through the libraries, as the engine and the program meet it ---------------------------

using FileRandomnessFn = double(const char*, std::int32_t);

class LibraryMeasure : public ::testing::Test {
  protected:
    // file_randomness is looked up by name in libutilpack20.so and called with the path in local
    // file-name encoding.
    double fileRandomness(const QString& path, int bins) {
        return utilpack20_.function<FileRandomnessFn>("file_randomness")(
            QFile::encodeName(path).constData(), bins);
    }
    // The library is opened from the program's folder.
    SharedLibrary utilpack20_{ProgramFolder(), QStringLiteral("libutilpack20.so")};
    Utilpack utilpack_;
    TempFolder folder_;
};

TEST_F(LibraryMeasure, FileMeasureEqualsTheMeasureOfItsContent) {
    // 200001 bytes of English followed by 3 MiB of random data.
    const QByteArray mixed = TextSample(Languages()[0], 200001, 5) + RandomBytes(3 << 20, 5);
    for (const QByteArray& content : {RandomBytes(1, 3), RandomBytes(3 << 20, 3), mixed}) {
        const QString path = folder_.path(QStringLiteral("data.bin"));
        WriteFile(path, content);
        // The file measure at 256 bins must match the in-memory measure of the same bytes. The
        // line after checks the binding's measure at 64 bins.
        EXPECT_DOUBLE_EQ(fileRandomness(path, 256), Measure(content, 256)) << content.size();
        EXPECT_DOUBLE_EQ(utilpack_.measureRandomness(content, 64), Measure(content, 64));
    }
}

// The program shows 0 for constant data; the engine reads 0 as "no measure" and would discard
// such data as random, so the file measure stays just above 0.
TEST_F(LibraryMeasure, ConstantFileMeasuresAboveZeroForTheEngine) {
    const QString path = folder_.path(QStringLiteral("zeros"));
    WriteFile(path, QByteArray(5000, '\0'));
    EXPECT_GT(fileRandomness(path, 256), 0.0);
    // For 5000 zero bytes, the file measure must lie strictly between 0 and 0.001.
    EXPECT_LT(fileRandomness(path, 256), 0.001);
    // The in-memory measure through the binding stays exactly 0 for the same bytes.
    EXPECT_EQ(utilpack_.measureRandomness(QByteArray(5000, '\0'), 64), 0.0);
}

TEST_F(LibraryMeasure, FileThatCannotBeMeasuredGivesMinusOne) {
    const QString empty = folder_.path(QStringLiteral("empty"));
    WriteFile(empty, {});
    const QString data = folder_.path(QStringLiteral("data"));
    WriteFile(data, RandomBytes(1000, 1));
    // A missing file, a folder, an empty file, 0 bins and empty data each give -1.
    EXPECT_EQ(fileRandomness(folder_.path(QStringLiteral("missing")), 256), -1.0);
    EXPECT_EQ(fileRandomness(folder_.root(), 256), -1.0);
    EXPECT_EQ(fileRandomness(empty, 256), -1.0);
    EXPECT_EQ(fileRandomness(data, 0), -1.0);
    EXPECT_EQ(utilpack_.measureRandomness(QByteArray(), 64), -1.0);
}

TEST_F(LibraryMeasure, CompressedTextLooksRandom) {
    Squeeze squeeze;
    // allocateBuffers returns non-zero on success, and compressFile needs it.
    ASSERT_NE(squeeze.allocateBuffers(), 0);
    for (qsizetype size : {4096, 300000}) {
        const QString plain = folder_.path(QStringLiteral("plain.txt"));
        const QString packed = folder_.path(QStringLiteral("plain.zst"));
        // Greek text is written plain and then compressed. Only the compressed copy must score 0.8
        // or more, at both sizes.
        WriteFile(plain, TextSample(Languages()[2], size, 11));
        ASSERT_EQ(squeeze.compressFile(plain, packed), 0);
        EXPECT_LT(fileRandomness(plain, 256), 0.7);
        EXPECT_GE(fileRandomness(packed, 256), 0.8) << size;
        EXPECT_GE(utilpack_.measureRandomness(ReadFile(packed), 64), 0.8) << size;
    }
    squeeze.releaseBuffers();
}

} // namespace
