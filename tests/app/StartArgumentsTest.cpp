// The desktop program's command line: no argument, one received file, and every refusal.
#include "window/StartArguments.h"

#include "AppTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(StartArguments, NoArgumentStartsAsUsualAndOneFileOpensIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name that starts with "-" is used so that the relative form below needs "--"; as a full
    // path it starts with the folder and reads as a file.
    const QString message = dir.filePath(QStringLiteral("-message.zip"));
    QFile file(message);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    // No arguments: no refusal and no file.
    const StartArguments none = ReadStartArguments({});
    EXPECT_EQ(none.refusal, StartRefusal::None);
    EXPECT_TRUE(none.receivedFile.isEmpty());

    const StartArguments opened = ReadStartArguments({message});
    EXPECT_EQ(opened.refusal, StartRefusal::None);
    EXPECT_EQ(opened.receivedFile, message);

    // A name relative to the current folder becomes a full path, as the file dialog gives;
    // "--" lets a name start with "-".
    const QString saved = QDir::currentPath();
    // setCurrent changes the whole process's current folder, so it is restored right after the
    // call, before any assertion can end the test early and leave other tests in the temporary
    // folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const StartArguments relative =
        ReadStartArguments({QStringLiteral("--"), QStringLiteral("-message.zip")});
    QDir::setCurrent(saved);
    EXPECT_EQ(relative.refusal, StartRefusal::None);
    // The relative name comes back as the full path inside dir, equal to message.
    EXPECT_EQ(relative.receivedFile, message);
}

TEST(StartArguments, AnythingElseIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString message = dir.filePath(QStringLiteral("message.zip"));
    QFile file(message);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // A FIFO exists under its name but is not a regular file; mode 0600 limits it to the owner.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Named but never created, so it reaches the reader as a missing file.
    const QString missing = dir.filePath(QStringLiteral("missing.zip"));

    // Each row gives the arguments, the expected refusal, the word the refusal names and the
    // expected error number (0 when none is expected). By the rows: an option after a file is
    // still refused and named; a second file, or a second "--" after "--", is unexpected; a folder
    // gives EISDIR, the FIFO EPERM, and a missing or empty name ENOENT.
    const struct {
        QStringList arguments;
        StartRefusal refusal;
        QString word;
        int errorNumber;
    } cases[] = {
        {{"--help"}, StartRefusal::UnknownOption, "--help", 0},
        // The toolkit's own options are no different: one loads code from a named folder.
        {{"-platformpluginpath", dir.path()},
         StartRefusal::UnknownOption,
         "-platformpluginpath",
         0},
        {{"-style=fusion"}, StartRefusal::UnknownOption, "-style=fusion", 0},
        {{message, "-reverse"}, StartRefusal::UnknownOption, "-reverse", 0},
        {{"-"}, StartRefusal::UnknownOption, "-", 0},
        {{message, "--verbose"}, StartRefusal::UnknownOption, "--verbose", 0},
        {{message, message}, StartRefusal::UnexpectedArgument, message, 0},
        {{"--", message, "--"}, StartRefusal::UnexpectedArgument, "--", 0},
        {{missing}, StartRefusal::NotAFile, missing, ENOENT},
        {{dir.path()}, StartRefusal::NotAFile, dir.path(), EISDIR},
        {{fifo}, StartRefusal::NotAFile, fifo, EPERM},
        {{""}, StartRefusal::NotAFile, "", ENOENT},
    };
    // Every refusal must also leave receivedFile empty, so a refused start never opens a file.
    for (const auto& c : cases) {
        // The joined argument list names the failing row.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const StartArguments start = ReadStartArguments(c.arguments);
        EXPECT_EQ(start.refusal, c.refusal);
        EXPECT_EQ(start.word, c.word);
        EXPECT_EQ(start.errorNumber, c.errorNumber);
        EXPECT_TRUE(start.receivedFile.isEmpty());
    }
}

// Without a display the program says so itself instead of letting the toolkit abort.
TEST(StartArguments, ADisplayIsNamedForThePlatformInUse) {
    // Each row sets up to three variables, and nullptr leaves a variable unset, which differs from
    // the empty string. By the rows: with the platform unset, a non-empty DISPLAY or
    // WAYLAND_DISPLAY counts and empty values do not; "xcb" and "xcb:nograb" look at DISPLAY only,
    // "wayland" and "wayland-egl" at WAYLAND_DISPLAY only; "wayland;xcb" accepts DISPLAY;
    // "offscreen" needs neither; an empty platform acts as unset.
    const struct {
        const char* platform; // QT_QPA_PLATFORM; nullptr: unset
        const char* x11;      // DISPLAY
        const char* wayland;  // WAYLAND_DISPLAY
        bool named;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},    {nullptr, "", "", false},
        {nullptr, ":0", nullptr, true},        {nullptr, nullptr, "wayland-0", true},
        {"xcb", nullptr, "wayland-0", false},  {"xcb", ":1", nullptr, true},
        {"wayland", ":0", nullptr, false},     {"wayland-egl", nullptr, "wayland-0", true},
        {"wayland;xcb", ":0", nullptr, true},  {"xcb:nograb", nullptr, nullptr, false},
        {"offscreen", nullptr, nullptr, true}, {"", ":0", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform ? c.platform : "(unset)");
        // A default-constructed QProcessEnvironment is empty, so the display variables of the
        // machine running the test cannot reach DisplayNamed.
        QProcessEnvironment environment;
        if (c.platform) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        if (c.x11) environment.insert(QStringLiteral("DISPLAY"), c.x11);
        if (c.wayland) environment.insert(QStringLiteral("WAYLAND_DISPLAY"), c.wayland);
        EXPECT_EQ(DisplayNamed(environment), c.named)
            << (c.x11 ? c.x11 : "-") << " " << (c.wayland ? c.wayland : "-");
    }
}

} // namespace
