// Binding by name: a missing library or function is an OutsideLibraryError with a clear
// message, never a crash.
#include "OutsideTestSupport.h"
#include "bindings/DigestLib.h"
#include "bindings/SharedLibrary.h"
#include "bindings/Squeeze.h"
#include "bindings/Tumbler.h"
#include "bindings/Utilpack.h"

#include <QFileInfo>
#include <functional>
#include <gmock/gmock.h>
#include <stdexcept>

namespace {

using outside_test::TempFolder;

// Pairs a library file with the first call that makes its binding load that file and look up a
// function by name. firstCall takes the folder to load from.
struct Binding {
    const char* fileName;
    const char* function; // what the first call looks up
    std::function<void(const QString& folder)> firstCall;
};

// Lists one entry for each binding, so every test can point all four libraries at a folder of its
// choosing.
const Binding kBindings[] = {
    {"libutilpack.so", "lt",
     [](const QString& f) { Utilpack(f).loadProgramText(QStringLiteral("/x")); }},
    {"libsqueeze.so", "alb", [](const QString& f) { Squeeze(f).allocateBuffers(); }},
    {"libdigestlib.so", "MD5Init2", [](const QString& f) { DigestLib(f).md5("abc"); }},
    {"libtumbler.so", "allocate_buffers", [](const QString& f) { Tumbler(f).allocateBuffers(); }},
};

// The error message of the first call, or "" when it did not throw.
std::string ErrorOf(const Binding& binding, const QString& folder) {
    // Only OutsideLibraryError is caught. Any other exception escapes and fails the test, and a
    // call that succeeds returns "".
    try {
        binding.firstCall(folder);
    } catch (const OutsideLibraryError& error) {
        return error.what();
    }
    return {};
}

TEST(Bindings, MissingLibraryIsReportedWithItsPath) {
    TempFolder empty;
    for (const Binding& b : kBindings) {
        const std::string expected =
            "Cannot load the library " + empty.root().toStdString() + "/" + b.fileName + ": ";
        // The message starts with the absolute path joined from the folder and the file name, and
        // carries more text after ": ".
        EXPECT_THAT(ErrorOf(b, empty.root()), ::testing::StartsWith(expected)) << b.fileName;
    }
}

TEST(Bindings, LibraryWithoutTheFunctionIsReportedWithItsName) {
    // Any real library that lacks the functions will do: the randomness library of the engine.
    TempFolder folder;
    // This library loads but lacks the looked-up functions. Copied under each binding's file name,
    // it lets loading succeed and the name lookup fail.
    const QString impostor = ProgramFolder() + QStringLiteral("/libutilpack20.so");
    ASSERT_TRUE(QFileInfo::exists(impostor));
    for (const Binding& b : kBindings) {
        const QString file = folder.path(QString::fromLatin1(b.fileName));
        ASSERT_TRUE(QFile::copy(impostor, file));
        EXPECT_EQ(ErrorOf(b, folder.root()),
                  "The library " + file.toStdString() + " has no function " + b.function + ".");
    }
}

TEST(Bindings, LibraryPathIsAlwaysAbsolute) {
    // A bare name would send dlopen searching the system's library folders.
    EXPECT_TRUE(SharedLibrary(QString(), QStringLiteral("libsqueeze.so")).path().startsWith('/'));
    EXPECT_EQ(SharedLibrary(QStringLiteral("/opt/x/"), QStringLiteral("liby.so")).path(),
              QStringLiteral("/opt/x/liby.so"));
}

TEST(Bindings, ProgramFolderHoldsTheLibraries) {
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + QStringLiteral("/libutilpack.so")));
}

TEST(Bindings, EngineKeyOfWrongLengthIsRefusedBeforeTheCall) {
    TempFolder empty;
    Tumbler tumbler(empty.root());
    const QByteArray shortKey(63, 'K');
    const QByteArray fullKey(64, 'K');
    // The 63-byte key throws invalid_argument before any library is loaded. The 64-byte key passes
    // that check and then fails on the missing library in the empty folder.
    EXPECT_THROW(tumbler.initializeOperation(
                     SecretBytes(shortKey.constData(), std::size_t(shortKey.size())), 1, 0, 0),
                 std::invalid_argument);
    EXPECT_THROW(tumbler.initializeOperation(
                     SecretBytes(fullKey.constData(), std::size_t(fullKey.size())), 1, 0, 0),
                 OutsideLibraryError);
}

TEST(Bindings, EngineRoundTripThroughTheBinding) {
    // Paths with non-ASCII names cross as the file system's bytes.
    if (!QFileInfo::exists(ProgramFolder() + QStringLiteral("/libtumbler.so")))
        GTEST_SKIP() << "libtumbler.so is not built";
    TempFolder folder;
    const QString plain = folder.path(QStringLiteral("Grüße.txt"));
    const QString sealed = folder.path(QStringLiteral("versiegelt.bin"));
    const QString opened = folder.path(QStringLiteral("geöffnet.txt"));
    const QByteArray content = outside_test::RandomBytes(30000, 12);
    outside_test::WriteFile(plain, content);
    // Sixteen letters repeated 4 times give the 64-byte key, which keyIsText accepts.
    const QByteArray keyText = QByteArray("ABCDEFGHIJKLMNOP").repeated(4);
    const SecretBytes key(keyText.constData(), std::size_t(keyText.size()));

    Tumbler tumbler;
    EXPECT_EQ(tumbler.keyIsText(keyText), 1);
    ASSERT_EQ(tumbler.allocateBuffers(), 1);
    // Encrypting passes 1 with the plaintext size; decrypting below passes 0 and 0.
    tumbler.initializeOperation(key, 1, static_cast<int>(content.size()), 0);
    EXPECT_EQ(tumbler.encryptFile(plain, sealed), 0);
    tumbler.releaseBuffers();

    // The buffers are released and allocated again between the two operations.
    ASSERT_EQ(tumbler.allocateBuffers(), 1);
    tumbler.initializeOperation(key, 0, 0, 0);
    EXPECT_EQ(tumbler.decryptFile(sealed, opened), 0);
    tumbler.releaseBuffers();
    EXPECT_EQ(outside_test::ReadFile(opened), content);
    // The round trip gives back the original bytes, while the sealed file differs from them.
    EXPECT_NE(outside_test::ReadFile(sealed), content);
}

} // namespace
