// The real set-up of the message pipelines for end-to-end tests: the libraries loaded by name
// from the program folder (or stand-ins from the fixture folder), the program text, scripted
// dialogs, a temporary-folder base inside the test's own folder, and the window's model with
// the captions the window gives it.
#pragma once

#include "AppTestHelpers.h"
#include "ScriptedDialogs.h"
#include "bindings/DigestLib.h"
#include "bindings/Squeeze.h"
#include "bindings/Tumbler.h"
#include "bindings/Utilpack.h"
#include "fault_points.h"
#include "files/TempFolders.h"
#include "message/Pipelines.h"
#include "message/RandomSequence.h"
#include "message/RandomnessReport.h"
#include "text/ProgramText.h"
#include "window/MainWindowLogic.h"
#include "window/MainWindowModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace e2e {

// The folder that holds the stand-in libraries (a libtumbler.so and a libsqueeze.so).
QString FakeLibraryFolder();

// Where each library the pipelines load by name comes from.
struct LibraryFolders {
    QString squeeze = ProgramFolder();
    QString tumbler = ProgramFolder();
};

// Which library a failure row replaces with its stand-in.
enum class Libraries { Real, FakeSqueeze, FakeTumbler };
LibraryFolders FoldersFor(Libraries libraries);

// An I/O fault of a failure row: operation, a piece of the path, the error.
struct FaultPlan {
    Op op;
    const char* pathPart;
    int error;
};

// Sets an environment variable for a scope (the stand-in engine reads its orders there).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
};

class Harness {
  public:
    static constexpr const char* kKey = "Tangerine Harbour 1987 lighthouse";

    Harness(const QString& tempBase, const LibraryFolders& folders);
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Utilpack utilpack;
    Squeeze squeeze;
    DigestLib digest;
    Tumbler tumbler;
    ProgramText text;
    ScriptedDialogs dialogs;
    MessageTempFolder tempFolder;
    RandomSequence random;
    RandomnessReport report;
    MainWindowModel model;
    PipelineServices services;
    MainWindowLogic logic;

    QString entry(Entry number) const { return text.GetProgramText(number); }

    // Encrypt mode, the three boxes filled, then the encrypt button. Answers the dialogs ask
    // for (the offer to append a file when appendPath is "", the overwrite question) are the
    // caller's to queue.
    Outcome encrypt(const QString& message, const QString& appendPath, const QString& outPath);
    // Decrypt mode, the input box filled, then the decrypt button; folderChoice, when given,
    // is queued as the answer to the folder choice for an appended file.
    Outcome decrypt(const QString& inPath, const std::optional<QString>& folderChoice = {});

    // The last message box shown.
    MessageRequest lastMessage() const;
};

// A test folder with the usual places, and a Harness on the real libraries.
// What a decryption row gives the pipeline as the received file.
enum class Input { Message, Missing, PrefixOnly };

// One row of the failure tables of both pipelines: how the run is set up to fail, and the one
// message it must show. Rows name only the fields they need.
struct PipelineStop {
    const char* name;
    Libraries libraries = Libraries::Real;
    const char* engineSetting = nullptr; // SEALPOST_E2E_... of the stand-in engine
    const char* engineValue = nullptr;
    std::optional<FaultPlan> fault = std::nullopt;
    bool tempBaseMissing = false;
    bool blankKey = false;        // a key of blanks only: no engine key can be made from it
    bool unreadableFile = false;  // encryption: the file to append is gone when it is read
    Input input = Input::Message; // decryption: the received file
    // The message expected, given the harness and a folder: the output folder when encrypting,
    // the run's temporary folder (no "/" at the end) when decrypting.
    std::function<QString(const Harness&, const QString&)> message = {};
    Outcome outcome = Outcome::Output;
    MsgIcon icon = MsgIcon::Exclamation;
    // The message's title; none: the button of the pipeline that ran.
    std::optional<Entry> titleEntry = std::nullopt;
};

// Test names and failure output show the row by its name.
inline void PrintTo(const PipelineStop& row, std::ostream* os) {
    *os << row.name;
}

class PipelineTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Replaces the harness by one on other libraries (stand-ins), or another temporary base.
    void Rebuild(const LibraryFolders& folders, const QString& tempBase = QString());
    // A harness set up as a failure row asks: its libraries, a missing temporary base, a key
    // of blanks; the stand-in engine's setting is held in setting for the run.
    void Arrange(const PipelineStop& row, std::optional<ScopedEnv>& setting);

    // Paths inside the test folder.
    QString work(const QString& name) const; // files the user works with
    QString tempBase() const;                // base of the pipelines' temporary folders
    QString received() const;                // the folder chosen for appended files

    // Temporary folders a stopped run leaves until the next run are readable by the owner only.
    void ExpectPrivateTempFolders() const;

    // The window after a stopped run: the key box shows keyBox in its usual look, and only
    // the mode's own button and Quit can be pressed.
    enum class Mode { Encrypt, Decrypt };
    void ExpectWindowReady(Mode mode, const QString& keyBox) const;

    // Every file (not folder) below folder, relative to it, hidden ones included.
    static QStringList FilesBelow(const QString& folder);

    // The bytes of a message package: counts, text, name, payload (no digest).
    static QByteArray PackageBody(const QByteArray& text, const QByteArray& name,
                                  const QByteArray& payload);
    // The body with its correct digest.
    QByteArray WithDigest(const QByteArray& body);
    // An output file made by hand from any package: compressed, encrypted under key by the real
    // libraries and put behind a disguise prefix, so that malformed packages can be sent.
    QByteArray SealPackage(const QByteArray& package, const QString& key = Harness::kKey);

    // The failures of a run that left plaintext behind: temporary plaintext files that the
    // program deleted with content but without overwriting them first.
    static QStringList UnwipedPlaintext(const std::vector<FileEvent>& events);

    QTemporaryDir root;
    std::unique_ptr<Harness> h;
};

// Text of the system's message for an error number.
QString ErrorText(int error);
void WriteBytes(const QString& path, const QByteArray& bytes);
// Equal bytes; on a difference, the sizes and the first offset that differs (not a dump).
::testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected);
QByteArray ReadBytes(const QString& path);

} // namespace e2e
