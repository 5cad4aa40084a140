// The desktop program's main window at work, offscreen: the largest message (61,440
// characters and a 2,027,520-byte appended file) encrypted by pressing the encrypt button,
// with the randomness window's panels measured and plotted, as a user waits for it.
#include "UserDialogs.h"
#include "bench_data.h"
#include "frmMain.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLargestText = 61440;
constexpr int kLargestFile = 2027520;

// Every question answered Yes, every message taken as read.
class YesDialogs : public UserDialogs {
  public:
    MsgAnswer showMessage(const MessageRequest& request) override {
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    QString chooseOpenFile(const QString&, const QString&, bool) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, ReplaceQuestion) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }
};

void EncryptLargestMessage(benchmark::State& state, bool randomFile) {
    QTemporaryDir work(QStringLiteral("/dev/shm/sealpost-window-bench-XXXXXX"));
    const auto fileBytes = randomFile ? bench::random_data(kLargestFile)
                                      : bench::text_data(kLargestFile);
    const QString appended = work.filePath(QStringLiteral("appended.dat"));
    QFile file(appended);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(fileBytes.data()), qint64(fileBytes.size())) !=
            qint64(fileBytes.size())) {
        state.SkipWithError("cannot write the appended file");
        return;
    }
    file.close();
    const auto text = bench::text_data(kLargestText);

    YesDialogs dialogs;
    MainWindowSetup setup;
    setup.dialogs = &dialogs;
    setup.tempBase = work.path();
    frmMain window(setup);
    if (!window.Form_Load()) {
        state.SkipWithError("no program text");
        return;
    }
    MainWindowModel& model = window.model();
    model.strQuickKey = QStringLiteral("correct horse battery staple, and some more");
    model.txbQuickKey.text = model.strQuickKey;
    model.txbText.text = QString::fromLatin1(reinterpret_cast<const char*>(text.data()),
                                             qsizetype(text.size()));
    model.txbFile[0].text = appended;
    model.txbFile[1].text = work.filePath(QStringLiteral("message.zip"));
    window.ShowModel();
    for (auto _ : state) window.cmdEncryptMessage_Click();
    state.SetBytesProcessed(state.iterations() * (kLargestText + kLargestFile));
}

} // namespace

BENCHMARK_CAPTURE(EncryptLargestMessage, text_like_file, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(EncryptLargestMessage, random_file, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
