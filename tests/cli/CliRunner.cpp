/*
 * Runs the built sealpost-cli as a child process in one of two ways: RunCli goes through QProcess
 * with piped standard streams, and RunCliOnTerminal forks and execs the tool on a pseudo-terminal
 * so that it finds a real terminal on all three streams. CliProgram locates the tool beside the
 * running test binary, and both runners use it by default. Every wait is bounded by a 60-second
 * timeout, and a failure to start or finish is recorded as a test failure, returning a result
 * whose exit code is left at -1.
 */
#include "CliRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTimeoutMs = 60000;

// An owned file descriptor of the test.
class Fd {
  public:
    // Owns one descriptor and closes it on destruction; -1 means nothing to close, and copying is
    // deleted so that each descriptor is closed once.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Reads what the master side has until waitFor has been seen (empty: until timeoutMs passes
// without anything new).
void ReadScreen(int master, QByteArray& screen, const QByteArray& waitFor, int timeoutMs) {
    // With waitFor empty, this loops until poll times out with nothing new or read fails;
    // otherwise it stops once the screen contains waitFor, or on that same timeout, leaving the
    // caller to check.
    while (waitFor.isEmpty() || !screen.contains(waitFor)) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return;
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        screen.append(buffer, n);
    }
}

} // namespace

QString CliProgram() {
    // /proc/self/exe resolves to the test binary; section(…, 0, -2) drops its last path component,
    // so /build/tests/app_test becomes /build/tests/sealpost-cli.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return self.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/sealpost-cli");
}

CliRun RunCli(const QStringList& arguments, const QProcessEnvironment& environment,
              const QString& workingFolder, const QByteArray& input, const QString& program) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start();
    CliRun run;
    // The returned run keeps exit code -1 and empty output.
    if (!process.waitForStarted(kTimeoutMs)) {
        ADD_FAILURE() << "sealpost-cli did not start: " << process.errorString().toStdString();
        return run;
    }
    // All input is written before the channel closes, so a tool reading to the end of its input
    // sees end-of-file; empty input simply closes it.
    process.write(input);
    process.closeWriteChannel();
    // A crash is not a normal exit; the process is killed and reaped so that none outlives the
    // test.
    if (!process.waitForFinished(kTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "sealpost-cli did not end normally";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

TerminalRun RunCliOnTerminal(const QStringList& arguments, const QProcessEnvironment& environment,
                             const QByteArray& waitFor, const QByteArray& keys, int signal) {
    TerminalRun run;
    int masterFd = -1, slaveFd = -1;
    if (::openpty(&masterFd, &slaveFd, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    // The parent keeps the slave end open so that tcgetattr can read the terminal's settings after
    // the child has ended.
    const Fd master(masterFd), slave(slaveFd);

    // Everything the child needs is built before the fork.
    const QByteArray program = CliProgram().toLocal8Bit();
    // Allocating after fork is not async-signal-safe, so every string is converted here, and the
    // child only calls setsid, ioctl, dup2, execve and _exit.
    std::vector<QByteArray> argStore{program}, envStore;
    for (const QString& a : arguments) argStore.push_back(a.toLocal8Bit());
    for (const QString& e : environment.toStringList()) envStore.push_back(e.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    for (QByteArray& e : envStore) envp.push_back(e.data());
    // execve needs both arrays terminated by a null pointer; their entries point into argStore and
    // envStore, which outlive the call.
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    // setsid starts a session with no controlling terminal, and TIOCSCTTY makes the slave its
    // controlling terminal, so a typed Ctrl-C becomes SIGINT and the tool can switch echo off;
    // exit status 127 marks a failed execve.
    if (child == 0) {
        ::setsid();
        ::ioctl(slave.get(), TIOCSCTTY, 0);
        // The slave becomes standard input, output and error.
        for (int stream = 0; stream < 3; ++stream) ::dup2(slave.get(), stream);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return run;
    }
    // If waitFor never appears, ReadScreen gives up after the timeout, and the expectation prints
    // what the screen did show.
    ReadScreen(master.get(), run.screen, waitFor, kTimeoutMs);
    EXPECT_TRUE(run.screen.contains(waitFor)) << run.screen.toStdString();
    if (!keys.isEmpty()) {
        EXPECT_EQ(::write(master.get(), keys.constData(), keys.size()), keys.size());
    }
    // The signal follows the keys, so the tool has already received them.
    if (signal != 0) ::kill(child, signal);

    int status = 0;
    ::waitpid(child, &status, 0);
    // Gathers what the tool wrote last, stopping after 200 ms without new output.
    ReadScreen(master.get(), run.screen, QByteArray(), 200);
    // A child ended by a signal gives -1, so the tests expecting 128 + N need the tool to exit by
    // itself.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    termios settings{};
    // Read from the slave after the child has ended: both echo and line editing (ICANON) must be
    // on again.
    run.echoRestored = ::tcgetattr(slave.get(), &settings) == 0 && (settings.c_lflag & ECHO) &&
                       (settings.c_lflag & ICANON);
    return run;
}
