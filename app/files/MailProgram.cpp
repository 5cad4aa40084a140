#include "files/MailProgram.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cerrno>

namespace {
const QString kXdgEmail = QStringLiteral("xdg-email");
} // namespace

IoResult AttachToNewEmail(const QString& file) {
    const QString program = QStandardPaths::findExecutable(kXdgEmail);
    if (program.isEmpty())
        return IoResult::Failure(ENOENT,
                                 kXdgEmail + QStringLiteral(": ") + SystemErrorText(ENOENT));
    QProcess process;
    process.setProgram(program);
    // An absolute path: xdg-email would look for a relative one in its own working folder, and
    // a name starting with "-" could pass for an option.
    process.setArguments({QStringLiteral("--attach"), QFileInfo(file).absoluteFilePath()});
    // Standard output belongs to the caller (a script may read it); the mail program gets none.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // The key that the command-line tool may take from its environment stays out of the mail
    // program's, which keeps it for as long as it runs and hands it on to what it starts.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SEALPOST_KEY"));
    process.setProcessEnvironment(environment);
    if (!process.startDetached())
        return IoResult::Failure(0, kXdgEmail + QStringLiteral(": ") + process.errorString());
    return {};
}

QString FolderOfFile(const QString& file) {
    return QFileInfo(file).absolutePath();
}
