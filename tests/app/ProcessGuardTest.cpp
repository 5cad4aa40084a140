// ProcessGuard: a hardened process writes no core file and cannot be read by other processes of
// its user, and secret storage is locked in memory where the limit allows. Each case runs in a
// child process, since hardening cannot be undone.
#include "secret/ProcessGuard.h"

#include "message/RandomSequence.h"
#include "secret/LockedBox.h"
#include "secret/SecretBytes.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs check in a child process; its failures come back as the exit status's bits.
int InChild(const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(check());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// A line of a /proc/self file that starts with name.
QByteArray ProcLine(const char* file, const QByteArray& name) {
    QFile proc(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!proc.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : proc.readAll().split('\n'))
        if (line.startsWith(name)) return line.simplified();
    return {};
}

qint64 LockedKilobytes() {
    return ProcLine("status", "VmLck:").split(' ').value(1).toLongLong();
}

enum Failure { kNotHardened = 1, kStillDumpable = 2, kCoreAllowed = 4, kProcNotProtected = 8 };

TEST(ProcessGuard, AHardenedProcessIsNotDumpableAndWritesNoCore) {
    const int failures = InChild([] {
        int failed = HardenProcess() ? 0 : kNotHardened;
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) failed |= kStillDumpable;
        rlimit core{};
        if (::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0 ||
            ProcLine("limits", "Max core file size") != "Max core file size 0 0 bytes")
            failed |= kCoreAllowed;
        // Not dumpable: the process's /proc files belong to root, so that other processes of
        // the user cannot open its memory or attach to it.
        struct stat proc {};
        if (::getuid() != 0 && (::stat("/proc/self/mem", &proc) != 0 || proc.st_uid != 0))
            failed |= kProcNotProtected;
        return failed;
    });
    EXPECT_EQ(failures, 0);
}

TEST(ProcessGuard, SecretStorageIsLockedWhileItLives) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer turns mlock into a call that locks nothing";
#endif
    const int failures = InChild([] {
        const qint64 before = LockedKilobytes();
        int failed = 0;
        {
            SecretBytes secret;
            secret.resize(10000);
            const bool locked = LockSecretMemory(secret.data(), secret.size());
            // Three pages of its own; a limit too low leaves them unlocked, and nothing else.
            if (locked && LockedKilobytes() < before + 12) failed |= 1;
            std::memset(secret.data(), 0x5A, secret.size());
            if (secret.data()[9999] != 0x5A) failed |= 2;
        }
        if (LockedKilobytes() != before) failed |= 4;
        return failed;
    });
    EXPECT_EQ(failures, 0);
}

TEST(ProcessGuard, ALockedBoxKeepsItsObjectInLockedPagesWhileItLives) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer turns mlock into a call that locks nothing";
#endif
    const int failures = InChild([] {
        const qint64 before = LockedKilobytes();
        int failed = 0;
        {
            // A generator's state spans two pages; the box builds it from the arguments given.
            LockedBox<RandomSequence> box(12345u);
            RandomSequence plain(12345u);
            if (box.locked() && LockedKilobytes() < before + 8) failed |= 1;
            if (box->next() != plain.next()) failed |= 2;
        }
        if (LockedKilobytes() != before) failed |= 4;
        return failed;
    });
    EXPECT_EQ(failures, 0);
}

} // namespace
