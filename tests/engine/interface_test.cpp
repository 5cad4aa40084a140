// libtumbler.so as the program meets it: loaded by name, driven through its six functions,
// with faults injected into its file I/O to reach every result code.
#include "engine_support.h"
#include "fault_injection.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace support;

namespace {

// Each test gets a fresh TempDir, its own Engine and the fixed key make_key(9). encrypt() always
// writes "plain" and "cipher" in that folder, so a test that calls it more than once replaces the
// earlier files.
class Interface : public ::testing::Test {
  protected:
    TempDir dir;
    Engine engine;
    const Key key = make_key(9);

    std::string path(const std::string& name) const { return dir.path(name); }

    // Encrypts plain into "cipher" and returns the ciphertext.
    Bytes encrypt(const Bytes& plain, std::int32_t dummy = 0) {
        write_file(path("plain"), plain);
        EXPECT_EQ(engine.encrypt(path("plain"), path("cipher"), key, 1000, dummy), 0);
        return read_file(path("cipher"));
    }
};

// What a case expects of the output name afterwards. Untouched: an earlier file there still holds
// its bytes. Absent: no file is left. Kept: a non-empty partial output that is a prefix of the
// plaintext is left.
enum class Left { Untouched, Absent, Kept };

// What a run in a small file system leaves: the result and the output file it finds there.
struct Outcome {
    int result;
    bool output_exists;
    bool output_is_prefix; // of the expected bytes
    std::size_t output_size;
};

// Opens an existing file without O_CREAT or O_TRUNC, as the /proc/self files below need. It gives
// true only when one write took the whole text and close succeeded.
bool write_text(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

// Runs work in a child process that sees a tmpfs of 64 KiB at folder, mounted in a mount
// namespace of its own (of a user namespace of its own when not root), so the mount goes away
// with the child. nullopt when no such file system can be had here.
std::optional<Outcome> in_small_file_system(const std::string& folder,
                                            const std::function<Outcome()>& work) {
    // The child writes its Outcome into ends[1] and the parent reads it from ends[0].
    int ends[2];
    if (::pipe(ends) != 0) return std::nullopt;
    // Taken before fork and unshare, while the real ids are still visible. They are needed to map
    // the caller to root inside a new user namespace.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // A mount namespace alone works for a privileged process. Otherwise a user namespace is
        // made first. setgroups must be denied before an unprivileged process may write gid_map.
        // Any failure exits with 1, which the parent turns into nullopt.
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
                !write_text("/proc/self/setgroups", "deny") ||
                !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                ::_exit(1);
        }
        // Making "/" recursively private stops the tmpfs mount from propagating out. The 64 KiB
        // tmpfs then hides the folder's contents, but only for this child.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(1);
        // Runs in the forked copy, so the engine state and files it changes inside the tmpfs stay
        // with the child.
        const Outcome outcome = work();
        // Exits 0 only when the whole Outcome went into the pipe. _exit skips the atexit handlers
        // and the test framework's teardown in the copy.
        const bool sent = ::write(ends[1], &outcome, sizeof outcome) == ssize_t(sizeof outcome);
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    Outcome outcome{};
    // Skips the read when fork failed. If the child dies without writing, the read sees end of
    // file, because the parent has closed its own write end. The read is then short and counts as
    // not received.
    const bool received = child > 0 && ::read(ends[0], &outcome, sizeof outcome) == sizeof outcome;
    ::close(ends[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    // A missing outcome, an abnormal end or a non-zero exit all give nullopt, which callers treat
    // as a reason to skip.
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return outcome;
}

} // namespace

TEST_F(Interface, ExportsDriveAFullRoundTrip) {
    const Bytes plain = text_bytes(100000, 1);
    encrypt(plain);
    ASSERT_EQ(engine.decrypt(path("cipher"), path("back"), key), 0);
    EXPECT_EQ(read_file(path("back")), plain);
}

// A null key makes operation_initialization return 0. A full round trip with the real key
// afterwards shows that the refused call leaves nothing behind that breaks the next operation.
TEST_F(Interface, ANullKeySeedsNothingAndTheNextKeyStillWorks) {
    const Bytes plain = text_bytes(5000, 2);
    ASSERT_EQ(engine.allocate_buffers(), 1);
    EXPECT_EQ(engine.operation_initialization(nullptr, 1, 0, 0), 0);
    engine.deallocate_buffers();
    encrypt(plain);
    ASSERT_EQ(engine.decrypt(path("cipher"), path("back"), key), 0);
    EXPECT_EQ(read_file(path("back")), plain);
}

// After deallocation, a second deallocate_buffers is harmless and initialization still runs. Both
// file functions return -101 and create no output file.
TEST_F(Interface, FileFunctionsWithoutBuffersRefuseAndWriteNothing) {
    write_file(path("plain"), text_bytes(10, 1));
    engine.deallocate_buffers();
    engine.deallocate_buffers(); // twice does nothing
    engine.operation_initialization(key.data(), 1, 0, 0);
    EXPECT_EQ(engine.encrypt_file(path("plain").c_str(), path("out").c_str()), -101);
    EXPECT_EQ(engine.decrypt_file(path("plain").c_str(), path("out").c_str()), -101);
    EXPECT_FALSE(exists(path("out")));
}

// Every case first rewrites "out" with "keep". Failures before the output is created leave that
// file alone; failures after it leave no file. No encrypt case keeps a partial output.
TEST_F(Interface, EncryptResultCodesAndTheOutputLeftBehind) {
    struct Case {
        const char* what;
        // "plain/below" names a path under a regular file; "folder" is a directory given as input.
        std::string input; // relative to the folder
        std::string output;
        std::function<void()> inject;
        int expected;
        Left left;
    };
    const Bytes earlier = {'k', 'e', 'e', 'p'};
    const auto no_fault = [] {};
    const Case cases[] = {
        {"input missing", "nothing", "out", no_fault, -3, Left::Untouched},
        {"input not openable", "plain/below", "out", no_fault, -4, Left::Untouched},
        {"output not creatable", "plain", "missing/out", no_fault, -5, Left::Absent},
        {"input is a folder", "folder", "out", no_fault, -6, Left::Absent},
        {"read error", "plain", "out", [] { fault::arm(fault::Call::Read, EIO, 3); }, -6,
         Left::Absent},
        {"device full in the third record", "plain", "out",
         [] { fault::arm(fault::Call::Writev, ENOSPC, 2); }, -9, Left::Absent},
        {"write error", "plain", "out", [] { fault::arm(fault::Call::Writev, EIO, 1); }, -7,
         Left::Absent},
        {"file too large", "plain", "out", [] { fault::arm(fault::Call::Writev, EFBIG, 0); }, -7,
         Left::Absent},
        {"forcing to disk fails", "plain", "out",
         [] { fault::arm(fault::Call::Fdatasync, EIO, 1); }, -7, Left::Absent},
    };
    // 40000 bytes of text make enough records for a Writev fault that lets two calls pass to still
    // find a third. The case name "device full in the third record" matches one writev per record.
    write_file(path("plain"), text_bytes(40000, 2));
    std::filesystem::create_directory(path("folder"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restored before each case, so Untouched can compare against the same bytes.
        write_file(path("out"), earlier);
        ASSERT_EQ(engine.allocate_buffers(), 1);
        engine.operation_initialization(key.data(), 1, 0, 0);
        // Armed only after initialization, so the skip count covers just the file function's own
        // calls.
        c.inject();
        const int result = engine.encrypt_file(path(c.input).c_str(), path(c.output).c_str());
        // Disarmed before any checks, so the test's own reads and writes of files are never
        // failed.
        fault::disarm();
        engine.deallocate_buffers();
        EXPECT_EQ(result, c.expected);
        if (c.left == Left::Untouched) {
            EXPECT_EQ(read_file(path(c.output)), earlier);
        }
        if (c.left == Left::Absent) {
            EXPECT_FALSE(exists(path(c.output)));
        }
    }
}

// Decryption failures after some plaintext was written keep text and constant data, with -16 for a
// read fault and -17 for a write or flush fault. Random-looking partial output is removed and
// gives the same -6 or -7 as a failure in the first record.
TEST_F(Interface, DecryptFailuresKeepOnlyPartialOutputThatIsNotRandom) {
    enum class Plain { Text, Random, Zeros };
    struct Case {
        const char* what;
        Plain plain; // text and constant data are kept when partial, random-looking data is not
        fault::Call call;
        int error;
        int skip;
        int expected;
        Left left;
    };
    // Reads per block: the end test (one byte), the prefix, the body.
    const Case cases[] = {
        {"read error in the first record", Plain::Text, fault::Call::Read, EIO, 1, -6,
         Left::Absent},
        {"read error in the second record, text", Plain::Text, fault::Call::Read, EIO, 4, -16,
         Left::Kept},
        {"read error in the second record, zeros", Plain::Zeros, fault::Call::Read, EIO, 4, -16,
         Left::Kept},
        {"read error in the second record, random", Plain::Random, fault::Call::Read, EIO, 4, -6,
         Left::Absent},
        {"write error in the first block", Plain::Text, fault::Call::Writev, EIO, 0, -7,
         Left::Absent},
        {"write error in the second block, text", Plain::Text, fault::Call::Writev, EIO, 1, -17,
         Left::Kept},
        {"write error in the second block, random", Plain::Random, fault::Call::Writev, ENOSPC, 1,
         -7, Left::Absent},
        {"flush error in the second block, text", Plain::Text, fault::Call::Fdatasync, EIO, 1, -17,
         Left::Kept},
    };
    // With three reads per block, skip 1 lets the first end test through and fails the first
    // prefix read. Skip 4 lets the whole first record and the second end test through, then fails
    // the second prefix read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes plain = c.plain == Plain::Text     ? text_bytes(60000, 4)
                            : c.plain == Plain::Random ? random_bytes(60000, 4)
                                                       : Bytes(60000, 0);
        encrypt(plain);
        ASSERT_EQ(engine.allocate_buffers(), 1);
        // Direction 0 selects decryption.
        engine.operation_initialization(key.data(), 0, 0, 0);
        fault::arm(c.call, c.error, c.skip);
        const int result = engine.decrypt_file(path("cipher").c_str(), path("back").c_str());
        fault::disarm();
        engine.deallocate_buffers();
        EXPECT_EQ(result, c.expected);
        if (c.left == Left::Absent) {
            EXPECT_FALSE(exists(path("back")));
        }
        // A kept output must be non-empty, shorter than the plaintext and equal to its start.
        if (c.left == Left::Kept) {
            const Bytes kept = read_file(path("back"));
            ASSERT_FALSE(kept.empty());
            ASSERT_LT(kept.size(), plain.size());
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), plain.begin()));
        }
    }
}

// A single flipped key bit is caught: the result is -8 and no output file is created.
TEST_F(Interface, WrongKeyGivesMinus8AndNoFile) {
    encrypt(text_bytes(30000, 5));
    Key wrong = key;
    wrong[0] ^= 1;
    EXPECT_EQ(engine.decrypt(path("cipher"), path("back"), wrong), -8);
    EXPECT_FALSE(exists(path("back")));
}

// A ciphertext made with dummy set to 1 is refused on decryption with -100, and no output file is
// created.
TEST_F(Interface, DummyModeIsRefusedWithMinus100AndNoFile) {
    encrypt(text_bytes(30000, 6), 1);
    EXPECT_EQ(engine.decrypt(path("cipher"), path("back"), key), -100);
    EXPECT_FALSE(exists(path("back")));
}

TEST_F(Interface, AnImpossibleLengthAfterGoodBlocksKeepsTextAndDropsNoise) {
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "random");
        const Bytes plain = text ? text_bytes(5000, 7) : random_bytes(5000, 7);
        const Bytes cipher = encrypt(plain);
        int result = 0;
        // A garbage record after the first: most garbage headers claim an impossible length.
        for (std::uint32_t seed = 0; seed < 50 && (result == 0 || result <= -21); ++seed) {
            Bytes damaged = cipher;
            const Bytes garbage = random_bytes(400, seed);
            damaged.insert(damaged.end(), garbage.begin(), garbage.end());
            write_file(path("damaged"), damaged);
            result = engine.decrypt(path("damaged"), path("back"), key);
        }
        // Text keeps all of its good plaintext with -18. Random data is dropped entirely, with -8.
        if (text) {
            EXPECT_EQ(result, -18);
            EXPECT_EQ(read_file(path("back")), plain);
        } else {
            EXPECT_EQ(result, -8);
            EXPECT_FALSE(exists(path("back")));
        }
    }
}

TEST_F(Interface, BadBlocksAreMarkedCountedAndTheNinthStopsDecryption) {
    const Bytes plain = text_bytes(200000, 8);
    write_file(path("plain"), plain);
    // The recorded write sizes are used below as the lengths of the ciphertext records, in file
    // order.
    fault::record_writes(true);
    ASSERT_EQ(engine.encrypt(path("plain"), path("cipher"), key), 0);
    fault::record_writes(false);
    const std::vector<std::size_t> records = fault::recorded_writes();
    ASSERT_GT(records.size(), 12u);

    // Keeps the first record and wipes the bodies of the next `damaged` ones, headers intact.
    // A wiped body decodes as a bad block or, now and then, as wrong bytes.
    const auto decrypt_damaged = [&](std::size_t damaged) {
        Bytes cipher = read_file(path("cipher"));
        std::size_t start = records[0];
        for (std::size_t r = 1; r <= damaged; ++r) {
            // Wipes each chosen record from byte 383 to its end and leaves the first 383 bytes
            // unchanged. In the files tests, 383 is the bound on a block's prefix. Record 0 is
            // skipped because start begins after it.
            std::fill(cipher.begin() + long(start + 383), cipher.begin() + long(start + records[r]),
                      0);
            start += records[r];
        }
        write_file(path("damaged"), cipher);
        return engine.decrypt(path("damaged"), path("back"), key);
    };
    struct Case {
        int expected;
        int markers;
    };
    for (const Case c : {Case{-22, 2}, Case{-29, 9}}) {
        SCOPED_TRACE(c.expected);
        int result = 0;
        // A wiped body sometimes decodes as wrong bytes rather than as a bad block. So the number
        // of records to damage is searched for, one more at a time, until the expected code
        // appears.
        for (std::size_t damaged = 1; damaged < records.size() && result != c.expected; ++damaged)
            result = decrypt_damaged(damaged);
        ASSERT_EQ(result, c.expected);

        const Bytes out = read_file(path("back"));
        const std::string text(out.begin(), out.end());
        std::size_t position = 0;
        // Each numbered start marker must appear, followed by its end marker, in order. Each
        // search begins after the previous end marker.
        for (int k = 1; k <= c.markers; ++k) {
            const std::string begin =
                "\n\n!!! START OF BAD BLOCK #" + std::to_string(k) + " !!!\n\n";
            const std::string end = "\n\n!!! END OF BAD BLOCK #" + std::to_string(k) + " !!!\n\n";
            const std::size_t b = text.find(begin, position);
            ASSERT_NE(b, std::string::npos) << k;
            const std::size_t e = text.find(end, b);
            ASSERT_NE(e, std::string::npos) << k;
            position = e + end.size();
        }
        EXPECT_EQ(text.find("BAD BLOCK #" + std::to_string(c.markers + 1)), std::string::npos);
        if (c.markers == 9) {
            // With nine bad blocks, the ninth end marker closes the output and nothing follows it.
            EXPECT_EQ(position, text.size()) << "decryption went on after the ninth bad block";
        } else {
            // Good blocks after the bad ones decrypt as before: the text ends as the original.
            const std::string original(plain.begin(), plain.end());
            // The last 20000 bytes of the original must end the output unchanged. The good records
            // after the damaged ones still decrypt.
            const std::string tail = original.substr(original.size() - 20000);
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        }
    }
}

TEST_F(Interface, KeyIsText) {
    // Accepted keys include the empty key, a trailing CR, trailing NULs, up to three CRLF breaks,
    // and 0x7F and 0xA8. Rejected keys include four CRs, a lone LF or CR, a NUL followed by more
    // bytes, 0xA9 and tab.
    const std::pair<std::string, int> cases[] = {
        {"", 1},
        {"abc", 1},
        {"key ends in a carriage return\r", 1},
        {std::string("ab\0\0\0", 5), 1},
        {"line one\r\nline two\r\nline three", 1},
        {"a\r\nb\r\nc\r\nd", 1},     // three line breaks
        {"a\r\nb\r\nc\r\nd\r\n", 0}, // four carriage returns
        {"line feed\nalone", 0},
        {"lone\rcarriage return", 0},
        {std::string("ab\0c", 4), 0},
        {"\x7f and \xa8 are printable", 1},
        {"\xa9 is not", 0},
        {"tab\tis not", 0},
    };
    // The length is passed explicitly, so embedded and trailing NULs reach the function.
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(engine.key_is_text(bytes.data(), std::int32_t(bytes.size())), expected) << bytes;
}

TEST_F(Interface, WithoutTheRandomnessLibraryPartialOutputIsDropped) {
    // The engine looks for libutilpack20.so beside itself: run a copy from a folder without
    // it, and one beside a library of that name that lacks the function.
    const Bytes plain = text_bytes(5000, 7);
    const Bytes cipher = encrypt(plain);
    Bytes damaged = cipher;
    Bytes garbage;
    {
        int result = 0;
        // First finds garbage that the normal engine answers with -18, keeping the text, so the
        // copies below face an input known to give partial output.
        for (std::uint32_t seed = 0; seed < 50 && result != -18; ++seed) {
            damaged = cipher;
            garbage = random_bytes(400, seed);
            damaged.insert(damaged.end(), garbage.begin(), garbage.end());
            write_file(path("damaged"), damaged);
            result = engine.decrypt(path("damaged"), path("back"), key);
        }
        ASSERT_EQ(result, -18);
    }
    for (bool with_fake : {false, true}) {
        SCOPED_TRACE(with_fake ? "library without the function" : "no library");
        const std::string folder = path(with_fake ? "fake" : "bare");
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(binary_folder() + "/libtumbler.so", folder + "/libtumbler.so");
        if (with_fake) std::filesystem::copy_file(FAKE_UTILPACK20, folder + "/libutilpack20.so");
        // The engine is loaded from the copied path, so it looks for its companion library in that
        // folder. The same damaged file then gives -8 and no output.
        Engine lonely(folder + "/libtumbler.so");
        EXPECT_EQ(lonely.decrypt(path("damaged"), path("back"), key), -8);
        EXPECT_FALSE(exists(path("back")));
    }
}

TEST_F(Interface, FailuresNeverRemoveAnOutputThatIsNotARegularFile) {
    // The node uses device numbers 1, 3, as named by "null-device". Creating it usually needs
    // privilege, so the test skips when mknod fails.
    const std::string device = path("null-device");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    encrypt(text_bytes(30000, 9));
    Key wrong = key;
    wrong[5] ^= 0x20;
    // After a failing decryption, the device node must still exist as a character device. The
    // engine does not remove an output that is not a regular file.
    EXPECT_EQ(engine.decrypt(path("cipher"), device, wrong), -8);
    struct stat info;
    ASSERT_EQ(lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // Writing to a device works, with nothing to force to a disk.
    EXPECT_EQ(engine.encrypt(path("plain"), device, key), 0);
}

TEST_F(Interface, AFullDeviceEndsTheRunWithTheResultAndFilesOfAWriteFailure) {
    // Real write failures, met by the engine's writer thread: a tmpfs of 64 KiB that fills up
    // part-way through the output, and the device that is always full.
    enum class Operation { Encrypt, Decrypt };
    struct Case {
        const char* what;
        Operation operation;
        bool text; // decrypted text is kept when partial, random-looking data is not
        int expected;
        Left left;
    };
    // Plaintexts of 400000 and 200000 bytes are far larger than the 64 KiB tmpfs, so writes fail
    // part-way through. Encryption gives -9 and leaves no file. Decrypted text is kept with -17;
    // random output is removed with -7.
    const Case cases[] = {
        {"encrypt", Operation::Encrypt, false, -9, Left::Absent},
        {"decrypt text", Operation::Decrypt, true, -17, Left::Kept},
        {"decrypt random bytes", Operation::Decrypt, false, -7, Left::Absent},
    };
    const std::string small = path("small");
    std::filesystem::create_directory(small);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes plain = c.text ? text_bytes(400000, 10) : random_bytes(200000, 10);
        encrypt(plain);
        // Runs inside the child, so the path under small refers to the child's tmpfs.
        const std::optional<Outcome> outcome = in_small_file_system(small, [&] {
            const std::string out = small + "/out";
            const int result = c.operation == Operation::Encrypt
                                   ? engine.encrypt(path("plain"), out, key)
                                   : engine.decrypt(path("cipher"), out, key);
            // Read in the child, because the tmpfs and its output file exist only in the child's
            // mount namespace.
            const Bytes left = exists(out) ? read_file(out) : Bytes{};
            return Outcome{result, exists(out),
                           left.size() <= plain.size() &&
                               std::equal(left.begin(), left.end(), plain.begin()),
                           left.size()};
        });
        // GTEST_SKIP returns from the whole test, so the remaining cases and the /dev/full check
        // also do not run.
        if (!outcome) GTEST_SKIP() << "cannot mount a small file system here";
        EXPECT_EQ(outcome->result, c.expected);
        EXPECT_EQ(outcome->output_exists, c.left == Left::Kept);
        if (c.left == Left::Kept) {
            EXPECT_TRUE(outcome->output_is_prefix);
            EXPECT_GT(outcome->output_size, 0u);
            EXPECT_LT(outcome->output_size, plain.size());
        }
    }

    // /dev/full fails every write as a full device; it is not a file the engine may remove.
    const std::string full = path("full");
    // Writing through the symlink reaches /dev/full, which fails each write as a full device. The
    // stat afterwards shows the device is still a character device.
    std::filesystem::create_symlink("/dev/full", full);
    EXPECT_EQ(engine.encrypt(path("plain"), full, key), -9);
    struct stat info;
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}
