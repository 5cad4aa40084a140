// The desktop program's main window at work, shown (offscreen, or on the X server given by
// QT_QPA_PLATFORM=xcb) and driven by its buttons as a user drives it: the largest message
// (60,000 characters and a 2,000,000-byte appended file) encrypted, and decrypted with the
// appended file saved (the user's files on disk, the temporary folder in memory: see
// WorkFolder). Each iteration is timed from the click to the moment the completion box
// has been painted (the result a user waits for), with the randomness window's panels measured
// and the window repainted on the way; the boxes are the program's own, answered at once. The
// counter handler_ms is the time until the click returns, what runs after the box included.
#include "bench_data.h"
#include "forms/QtUserDialogs.h"
#include "forms/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLargestText = 60000;
constexpr int kLargestFile = 2000000;
constexpr const char* kKey = "correct horse battery staple, and some more";

// The program's own message boxes, on screen; each is answered (Yes, or OK) as soon as it has
// been painted, and the moment the last one was painted is kept. Folder choices give the
// given folder.
class BenchDialogs : public QObject, public QtUserDialogs {
  public:
    explicit BenchDialogs(const QElapsedTimer& clock) : clock_(clock) {
        qApp->installEventFilter(this);
    }
    ~BenchDialogs() override { qApp->removeEventFilter(this); }

    MsgAnswer showMessage(const MessageRequest& request) override {
        lastText = request.text;
        return QtUserDialogs::showMessage(request);
    }
    QString chooseOpenFile(Chooser, const QString&, const QString&, bool) override { return {}; }
    QString chooseSaveFile(Chooser, const QString&, const QString&, ReplaceQuestion) override {
        return {};
    }
    QString chooseFolder(Chooser, const QString&) override { return folder; }

    QString folder;
    qint64 lastBoxNs = 0;
    QString lastText;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Paint && !answering_.contains(box)) {
            lastBoxNs = clock_.nsecsElapsed();
            answering_.insert(box);
            QTimer::singleShot(0, box, [this, box] {
                answering_.remove(box);
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes ? yes : box->button(QMessageBox::Ok))->click();
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const QElapsedTimer& clock_;
    QSet<QMessageBox*> answering_;
};

// The user's files (the file to append, the output, the folder for a received file) are where
// a user keeps them, on disk: /tmp, or the folder in SEALPOST_BENCH_FOLDER. The temporary
// folder is in memory, where the program puts it when it can.
QString WorkFolder() {
    const QString base = qEnvironmentVariableIsEmpty("SEALPOST_BENCH_FOLDER")
                             ? QStringLiteral("/tmp")
                             : qEnvironmentVariable("SEALPOST_BENCH_FOLDER");
    return base + QStringLiteral("/sealpost-window-bench-XXXXXX");
}

// A shown main window with the key set, the largest message typed and its file chosen.
class Fixture {
  public:
    explicit Fixture(bool randomFile)
        : work_(WorkFolder()), temp_(QStringLiteral("/dev/shm/sealpost-window-bench-XXXXXX")),
          dialogs_(clock_) {
        const auto fileBytes =
            randomFile ? bench::random_data(kLargestFile) : bench::text_data(kLargestFile);
        appended_ = work_.filePath(QStringLiteral("appended.dat"));
        QFile file(appended_);
        ok_ = file.open(QIODevice::WriteOnly) &&
              file.write(reinterpret_cast<const char*>(fileBytes.data()),
                         qint64(fileBytes.size())) == qint64(fileBytes.size());
        file.close();
        ok_ = ok_ && QDir(work_.path()).mkdir(QStringLiteral("received"));
        dialogs_.folder = work_.filePath(QStringLiteral("received"));

        MainWindowSetup setup;
        setup.dialogs = &dialogs_;
        setup.tempBase = temp_.path();
        window_ = std::make_unique<frmMain>(setup);
        ok_ = ok_ && window_->Form_Load();
        if (!ok_) return;
        const auto text = bench::text_data(kLargestText);
        MainWindowModel& model = window_->model();
        // The key as the key dialog leaves it: confirmed and on show.
        model.txbQuickKey.text = QString::fromLatin1(kKey);
        window_->logic().RefreshKeyControls();
        model.txbFile[0].text = appended_;
        model.txbFile[1].text = output();
        window_->ShowModel();
        window_->txbText->setPlainText(QString::fromLatin1(
            reinterpret_cast<const char*>(text.data()), qsizetype(text.size())));
        QApplication::processEvents();
    }

    bool ok() const { return ok_; }
    frmMain& window() { return *window_; }
    QString output() const { return work_.filePath(QStringLiteral("message.zip")); }

    // Clicks the button and times it: to the last message box, and to the click's return.
    // The first click of the window is kept apart: it is the one that loads the libraries.
    void Time(QPushButton* button, benchmark::State& state, double& handlerSeconds) {
        dialogs_.lastBoxNs = 0;
        clock_.start();
        button->click();
        const qint64 returned = clock_.nsecsElapsed();
        QApplication::processEvents();
        const double seconds = double(dialogs_.lastBoxNs ? dialogs_.lastBoxNs : returned) / 1e9;
        state.SetIterationTime(seconds);
        if (firstSeconds_ < 0) firstSeconds_ = seconds;
        handlerSeconds += double(returned) / 1e9;
    }
    double firstSeconds() const { return firstSeconds_; }

    // The received folder emptied again (outside the timing).
    void EmptyReceived() {
        QDir received(dialogs_.folder);
        for (const QString& name : received.entryList(QDir::Files)) received.remove(name);
    }

    QString lastText() const { return dialogs_.lastText; }

  private:
    QTemporaryDir work_;
    QTemporaryDir temp_;
    QElapsedTimer clock_;
    BenchDialogs dialogs_;
    QString appended_;
    std::unique_ptr<frmMain> window_;
    bool ok_ = false;
    double firstSeconds_ = -1;
};

void EncryptFromTheWindow(benchmark::State& state, bool randomFile) {
    Fixture fixture(randomFile);
    if (!fixture.ok()) {
        state.SkipWithError("cannot set the window up (program text, files)");
        return;
    }
    double handler = 0;
    for (auto _ : state) {
        fixture.Time(fixture.window().cmdEncryptMessage, state, handler);
        if (!QFile::exists(fixture.output())) {
            state.SkipWithError(qPrintable(fixture.lastText()));
            return;
        }
    }
    state.counters["handler_ms"] = 1000 * handler / double(state.iterations());
    state.counters["first_ms"] = 1000 * fixture.firstSeconds();
    state.SetBytesProcessed(state.iterations() * (kLargestText + kLargestFile));
}

void DecryptFromTheWindow(benchmark::State& state, bool randomFile) {
    Fixture fixture(randomFile);
    if (!fixture.ok()) {
        state.SkipWithError("cannot set the window up (program text, files)");
        return;
    }
    frmMain& window = fixture.window();
    window.cmdEncryptMessage->click();
    window.optDecrypt->click();
    window.model().txbFile[0].text = fixture.output();
    window.ShowModel();
    double handler = 0;
    for (auto _ : state) {
        fixture.Time(window.cmdDecryptMessage, state, handler);
        state.PauseTiming();
        const bool decrypted = window.txbText->toPlainText().size() == kLargestText;
        fixture.EmptyReceived();
        state.ResumeTiming();
        if (!decrypted) {
            state.SkipWithError(qPrintable(fixture.lastText()));
            return;
        }
    }
    state.counters["handler_ms"] = 1000 * handler / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * (kLargestText + kLargestFile));
}

} // namespace

BENCHMARK_CAPTURE(EncryptFromTheWindow, text_like_file, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(EncryptFromTheWindow, random_file, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(DecryptFromTheWindow, text_like_file, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(DecryptFromTheWindow, random_file, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
