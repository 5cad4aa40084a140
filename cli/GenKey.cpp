#include "GenKey.h"

#include "CliDialogs.h"
#include "CliSession.h"
#include "PosixIo.h"
#include "UniqueFd.h"
#include "files/FileIo.h"
#include "key/KeyStrength.h"
#include "secret/Wipe.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// 0, or why the key could not be written into the new file.
int WriteKeyFile(const QString& path, const QString& key) {
    // O_EXCL refuses an existing file or a link in its place; the mode is set again after
    // creation, since the umask could have taken the owner's bits away.
    outside::UniqueFd fd(::open(QFile::encodeName(path).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly));
    if (!fd) return errno;
    QByteArray line = key.toLatin1() + '\n';
    int error = 0;
    if (::fchmod(fd.get(), kOwnerOnly) != 0 || ::fsync(fd.get()) != 0)
        error = errno;
    else
        error = outside::WriteAll(fd.get(), line.constData(), std::size_t(line.size()));
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    Wipe(line);
    if (const int closed = fd.close(); error == 0) error = closed;
    // Half a key would be worse than none.
    if (error != 0) ::unlink(QFile::encodeName(path).constData());
    return error;
}

} // namespace

ExitStatus GenerateKeyCommand(const QString& keyFile, const ProgramText& text,
                              const CliDialogs& out) {
    QString key;
    if (const IoResult generated = GenerateKey(key); !generated) {
        out.say(text.GetProgramText(Entry::kNoRandomKey) + QLatin1Char('\n') + generated.text());
        return ExitStatus::Engine;
    }
    if (keyFile.isEmpty()) {
        const ExitStatus printed = PrintResult(key, Entry::kCliKeyNotPrinted, text, out);
        Wipe(key);
        return printed;
    }
    const int error = WriteKeyFile(keyFile, key);
    Wipe(key);
    if (error == EEXIST) {
        out.say(text.GetProgramText(Entry::kCliKeyFileExists) + QLatin1Char(' ') + keyFile);
        return ExitStatus::Output;
    }
    if (error != 0) {
        out.say(text.GetProgramText(Entry::kCliKeyFileNotWritten) + QLatin1Char(' ') + keyFile +
                QStringLiteral(":\n") + SystemErrorText(error));
        return ExitStatus::Output;
    }
    return ExitStatus::Success;
}
