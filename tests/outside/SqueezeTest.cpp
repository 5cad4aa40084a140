// File compression through the binding: exact round trips, and no output at all from a file
// that cf did not make or that was damaged on the way.
#include "bindings/Squeeze.h"

#include "OutsideTestSupport.h"
#include "squeeze.h"

#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <zstd.h>

namespace {

using outside_test::RandomBytes;
using outside_test::ReadFile;
using outside_test::TempFolder;
using outside_test::WriteFile;

class SqueezeFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(squeeze_.allocateBuffers(), 0); }
    void TearDown() override { squeeze_.releaseBuffers(); }

    QString path(const char* name) const { return folder_.path(QString::fromLatin1(name)); }
    // Compresses content; returns the compressed bytes.
    QByteArray compress(const QByteArray& content) {
        WriteFile(path("package"), content);
        EXPECT_EQ(squeeze_.compressFile(path("package"), path("packed")), 0);
        return ReadFile(path("packed"));
    }

    Squeeze squeeze_;
    TempFolder folder_;
};

QByteArray MixedContent(qsizetype size) {
    QByteArray text;
    while (text.size() < size / 2) text += "The quick brown fox jumps over the lazy dog, again. ";
    text.truncate(size / 2);
    return text + RandomBytes(size - size / 2, 3);
}

TEST_F(SqueezeFiles, RoundTripGivesBackExactlyTheBytes) {
    for (const QByteArray& content :
         {QByteArray(), QByteArray("x"), QByteArray(100000, '\0'), MixedContent(3 << 20)}) {
        const QByteArray packed = compress(content);
        ASSERT_FALSE(packed.isEmpty());
        ASSERT_EQ(squeeze_.expandFile(path("packed"), path("unpacked")), 0) << content.size();
        EXPECT_EQ(ReadFile(path("unpacked")), content) << content.size();
        EXPECT_EQ(ReadFile(path("package")), content) << "the source must stay unchanged";
    }
    // Text and zeros really shrink.
    EXPECT_LT(compress(MixedContent(3 << 20)).size(), (3 << 20) * 6 / 10);
}

TEST_F(SqueezeFiles, ExistingDestinationIsReplaced) {
    WriteFile(path("packed"), RandomBytes(500000, 1));
    WriteFile(path("unpacked"), RandomBytes(500000, 2));
    const QByteArray content = MixedContent(1000);
    compress(content);
    ASSERT_EQ(squeeze_.expandFile(path("packed"), path("unpacked")), 0);
    EXPECT_EQ(ReadFile(path("unpacked")), content);
}

QByteArray FrameWithoutChecksum(const QByteArray& content) {
    QByteArray frame(static_cast<qsizetype>(ZSTD_compressBound(content.size())), '\0');
    const std::size_t size =
        ZSTD_compress(frame.data(), frame.size(), content.constData(), content.size(), 3);
    frame.truncate(static_cast<qsizetype>(size));
    return frame;
}

// A frame header that asks for a 1 GiB window (with a checksum flag and a content size).
QByteArray FrameWithHugeWindow() {
    QByteArray frame("\x28\xB5\x2F\xFD\x84", 5);
    frame += char((30 - 10) << 3);
    frame += QByteArray("\x00\x00\x00\x40", 4);
    return frame + RandomBytes(64, 4);
}

TEST_F(SqueezeFiles, DamagedOrForeignInputLeavesNoDestination) {
    const QByteArray content = MixedContent(200000);
    const QByteArray good = compress(content);
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    QByteArray badChecksum = good;
    badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 0x01);

    struct Case {
        const char* name;
        QByteArray input;
    };
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"plain text", QByteArray("This is not a compressed file at all.\n")},
        {"random bytes", RandomBytes(10000, 5)},
        {"a byte flipped", flipped},
        {"wrong checksum", badChecksum},
        {"cut short by 1 byte", good.left(good.size() - 1)},
        {"cut to half", good.left(good.size() / 2)},
        {"header only", good.left(6)},
        {"trailing garbage", good + "garbage"},
        {"two frames", good + good},
        {"frame without checksum", FrameWithoutChecksum(content)},
        {"window of 1 GiB", FrameWithHugeWindow()},
    };
    for (const Case& c : cases) {
        WriteFile(path("received"), c.input);
        // A destination that existed before goes too: it must not pass for the expansion.
        WriteFile(path("unpacked"), "stale");
        EXPECT_NE(squeeze_.expandFile(path("received"), path("unpacked")), 0) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path("unpacked"))) << c.name;
    }
}

// Two compressions of one file differ from their first bytes and in their length (a random salt
// of random length that expansion skips), so that nothing made from them can be matched.
TEST_F(SqueezeFiles, TwoCompressionsOfOneFileDifferAndBothExpand) {
    const QByteArray content = MixedContent(50000);
    QList<QByteArray> packed;
    for (int i = 0; i < 8; ++i) {
        packed.append(compress(content));
        ASSERT_EQ(squeeze_.expandFile(path("packed"), path("unpacked")), 0);
        EXPECT_EQ(ReadFile(path("unpacked")), content);
    }
    QSet<qsizetype> lengths;
    for (const QByteArray& p : packed) {
        EXPECT_EQ(p.left(4), QByteArray("\x5E\x2A\x4D\x18", 4)) << "a skippable frame first";
        lengths.insert(p.size());
    }
    EXPECT_NE(packed[0].mid(8, 16), packed[1].mid(8, 16));
    EXPECT_GT(lengths.size(), 1) << "eight salts of one length";
}

// Files made before the salt have none: they expand as they always did.
TEST_F(SqueezeFiles, AFileWithoutTheSaltStillExpands) {
    const QByteArray content = MixedContent(20000);
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
    QByteArray frame(static_cast<qsizetype>(ZSTD_compressBound(content.size())), '\0');
    const std::size_t size =
        ZSTD_compress2(cctx, frame.data(), frame.size(), content.constData(), content.size());
    ZSTD_freeCCtx(cctx);
    ASSERT_FALSE(ZSTD_isError(size));
    frame.truncate(static_cast<qsizetype>(size));
    WriteFile(path("old"), frame);
    ASSERT_EQ(squeeze_.expandFile(path("old"), path("unpacked")), 0);
    EXPECT_EQ(ReadFile(path("unpacked")), content);
}

// A file the library made with its earlier parameters (zstd level 10 behind an 18-byte salt):
// the frame format has not changed, so it expands to the same bytes.
TEST_F(SqueezeFiles, AFileMadeWithTheEarlierParametersStillExpands) {
    static const unsigned char kEarlier[] = {
        0x5e, 0x2a, 0x4d, 0x18, 0x12, 0x00, 0x00, 0x00, 0x5a, 0xa6, 0xc1, 0xe4, 0xe4, 0x03, 0xc0,
        0x55, 0x9e, 0x65, 0x19, 0xf5, 0x2e, 0x18, 0x9c, 0x75, 0x3c, 0x3a, 0x28, 0xb5, 0x2f, 0xfd,
        0x64, 0x6d, 0x01, 0xcd, 0x04, 0x00, 0x62, 0x8b, 0x20, 0x1c, 0x70, 0x49, 0xda, 0x06, 0xc0,
        0xa0, 0xdd, 0xf4, 0x7b, 0x2d, 0x82, 0x90, 0x66, 0xd9, 0xc4, 0x73, 0xa0, 0x4f, 0x04, 0xb2,
        0x85, 0x6b, 0xa1, 0x0f, 0x40, 0x2f, 0xe0, 0x17, 0x87, 0x42, 0x1c, 0x30, 0x02, 0x11, 0xad,
        0x72, 0x84, 0x6b, 0x29, 0xa3, 0xf3, 0xbe, 0x90, 0x54, 0xdc, 0x30, 0x8d, 0x18, 0xf2, 0x9c,
        0x34, 0xbc, 0x9a, 0x89, 0xab, 0xd7, 0x28, 0x25, 0x02, 0x78, 0x47, 0x4f, 0x60, 0x3c, 0x17,
        0xbc, 0xfd, 0x0f, 0x23, 0x80, 0x86, 0x22, 0xe8, 0x29, 0xc1, 0xd7, 0x34, 0x5e, 0x58, 0x5f,
        0x1c, 0x09, 0xbd, 0xf8, 0x23, 0x71, 0x46, 0xc1, 0x6e, 0xcc, 0x47, 0xf5, 0x73, 0xe0, 0x00,
        0x72, 0x63, 0xb5, 0x5b, 0xbe, 0x96, 0x6f, 0x97, 0x0b, 0x78, 0x36, 0xa6, 0x65, 0x40, 0xb0,
        0xbc, 0x56, 0xba, 0x98, 0x66, 0x72, 0x2c, 0x87, 0x7c, 0xb3, 0x46, 0x3c, 0x95, 0xfa, 0x39,
        0x69, 0xd6, 0x7a, 0x41, 0x06, 0x00, 0x9b, 0x52, 0x53, 0x85, 0x0f, 0x4b, 0x15, 0x94, 0x0c,
        0xd9, 0x7a, 0x37, 0x90, 0x30, 0xfa, 0x7b, 0x4d, 0x32, 0x05, 0x3b, 0xb5, 0xb2,
    };
    const QByteArray line =
        "Dear colleague, the signed contract and the March invoice are attached. "
        "Please check the shipment number before Tuesday's meeting in Berlin; "
        "the draft report follows once the budget is agreed. Regards, Anna\n";
    WriteFile(path("earlier"),
              QByteArray(reinterpret_cast<const char*>(kEarlier), sizeof kEarlier));
    ASSERT_EQ(squeeze_.expandFile(path("earlier"), path("unpacked")), 0);
    EXPECT_EQ(ReadFile(path("unpacked")), line + line + line);
}

// Whatever the encoder's search, a salted frame with content size and checksum expands: files
// of any level, as earlier versions or other parameter choices make them.
TEST_F(SqueezeFiles, SaltedFramesOfEveryLevelExpand) {
    const QByteArray content = MixedContent(1 << 20);
    const QByteArray salt = compress(content).left(8 + 16);
    for (const int level : {1, 3, 10, 19}) {
        SCOPED_TRACE(level);
        ZSTD_CCtx* cctx = ZSTD_createCCtx();
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
        QByteArray frame(static_cast<qsizetype>(ZSTD_compressBound(content.size())), '\0');
        const std::size_t size =
            ZSTD_compress2(cctx, frame.data(), frame.size(), content.constData(), content.size());
        ZSTD_freeCCtx(cctx);
        ASSERT_FALSE(ZSTD_isError(size));
        frame.truncate(static_cast<qsizetype>(size));
        // The salt frame's header names 16 bytes of salt whatever the length cf chose.
        QByteArray salted = salt;
        salted[4] = 16;
        salted[5] = salted[6] = salted[7] = 0;
        WriteFile(path("other"), salted + frame);
        ASSERT_EQ(squeeze_.expandFile(path("other"), path("unpacked")), 0);
        EXPECT_EQ(ReadFile(path("unpacked")), content);
    }
}

// The caller's limit: a file that would expand beyond it is refused before anything is written.
TEST_F(SqueezeFiles, AnExpansionBeyondTheCallersLimitIsRefused) {
    const QByteArray content(100000, 'z'); // a few hundred bytes that claim 100,000
    compress(content);
    struct Case {
        int limit;
        int result;
    };
    for (const Case c : {Case{99999, SQUEEZE_DATA_ERROR}, Case{100000, SQUEEZE_OK},
                         Case{0, SQUEEZE_OK}, Case{-1, SQUEEZE_BAD_ARGUMENT}}) {
        SCOPED_TRACE(c.limit);
        WriteFile(path("unpacked"), "stale");
        EXPECT_EQ(squeeze_.expandFile(path("packed"), path("unpacked"), c.limit), c.result);
        // Expanded, removed with the refused expansion, or untouched when nothing was tried.
        if (c.result == SQUEEZE_OK)
            EXPECT_EQ(ReadFile(path("unpacked")), content);
        else if (c.result == SQUEEZE_DATA_ERROR)
            EXPECT_FALSE(QFileInfo::exists(path("unpacked")));
        else
            EXPECT_EQ(ReadFile(path("unpacked")), "stale");
    }
}

TEST_F(SqueezeFiles, UnreadableSourceOrSameFileIsRefused) {
    EXPECT_NE(squeeze_.compressFile(path("missing"), path("packed")), 0);
    EXPECT_FALSE(QFileInfo::exists(path("packed")));
    EXPECT_NE(squeeze_.compressFile(folder_.root(), path("packed")), 0);
    EXPECT_FALSE(QFileInfo::exists(path("packed")));
    EXPECT_NE(squeeze_.expandFile(path("missing"), path("unpacked")), 0);
    EXPECT_FALSE(QFileInfo::exists(path("unpacked")));

    const QByteArray content = MixedContent(5000);
    WriteFile(path("package"), content);
    EXPECT_NE(squeeze_.compressFile(path("package"), path("package")), 0);
    EXPECT_EQ(ReadFile(path("package")), content);
    // Into a folder that does not exist.
    EXPECT_NE(squeeze_.compressFile(path("package"), path("none/packed")), 0);
}

// The caller learns the system's reason for a source or destination error: a full device
// (/dev/full takes nothing) is told apart from a missing file.
TEST_F(SqueezeFiles, SourceAndDestinationErrorsCarryTheSystemsReason) {
    WriteFile(path("package"), MixedContent(5000));
    compress(MixedContent(5000));
    struct Case {
        const char* label;
        bool expand;
        QString source;
        QString destination;
        int code;
        int error;
    };
    const Case cases[] = {
        {"compress to a full device", false, path("package"), "/dev/full",
         SQUEEZE_DESTINATION_ERROR, ENOSPC},
        {"expand to a full device", true, path("packed"), "/dev/full", SQUEEZE_DESTINATION_ERROR,
         ENOSPC},
        {"compress from nothing", false, path("missing"), path("out"), SQUEEZE_SOURCE_ERROR,
         ENOENT},
        {"expand into a missing folder", true, path("packed"), path("none/out"),
         SQUEEZE_DESTINATION_ERROR, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int code = c.expand ? squeeze_.expandFile(c.source, c.destination)
                                  : squeeze_.compressFile(c.source, c.destination);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(squeeze_.lastError(), c.error);
    }
    EXPECT_EQ(squeeze_.compressFile(path("package"), path("packed")), SQUEEZE_OK);
    EXPECT_EQ(squeeze_.lastError(), 0);
}

TEST_F(SqueezeFiles, NothingWorksWithoutAlb) {
    WriteFile(path("package"), "content");
    squeeze_.releaseBuffers();
    EXPECT_NE(squeeze_.compressFile(path("package"), path("packed")), 0);
    EXPECT_FALSE(QFileInfo::exists(path("packed")));
    EXPECT_NE(squeeze_.expandFile(path("package"), path("unpacked")), 0);
    squeeze_.releaseBuffers(); // a second release is harmless
    ASSERT_NE(squeeze_.allocateBuffers(), 0);
    EXPECT_EQ(squeeze_.compressFile(path("package"), path("packed")), 0);
}

} // namespace
