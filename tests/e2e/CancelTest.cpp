// Stopping a run on the user's word: at every point the pipelines ask, a cancelled run leaves
// no temporary file, keeps an earlier output byte for byte, and writes no appended file.
#include "e2e_support.h"

#include <gmock/gmock.h>

namespace e2e {
namespace {

using ::testing::IsEmpty;

// Says "stop" at the stopAt-th time it is asked (1-based), and counts how often it was asked.
class StopAfter : public PipelineProgress {
  public:
    explicit StopAfter(int stopAt) : stopAt_(stopAt) {}
    bool CancelRequested() const override { return ++asked_ >= stopAt_; }
    int asked() const { return asked_; }

  private:
    int stopAt_;
    mutable int asked_ = 0;
};

class CancelTest : public PipelineTest {};

TEST_F(CancelTest, EveryStopBeforeTheOutputIsCommittedKeepsTheEarlierOutput) {
    const QString output = work(QStringLiteral("out.zip"));
    WriteBytes(output, "an earlier output");
    WriteBytes(work(QStringLiteral("append.bin")), QByteArray(5000, 'x'));
    MessagePipelines pipeline(h->services);
    const EncryptionRequest request{QStringLiteral("a message"), work(QStringLiteral("append.bin")),
                                    output, QString::fromLatin1(Harness::kKey)};

    StopAfter never(1000);
    ASSERT_EQ(pipeline.EncryptMessage(request, never).outcome, Outcome::Done);
    const int points = never.asked();
    ASSERT_GT(points, 1);
    WriteBytes(output, "an earlier output");

    for (int stopAt = 1; stopAt <= points; ++stopAt) {
        SCOPED_TRACE(stopAt);
        StopAfter stop(stopAt);
        EXPECT_EQ(pipeline.EncryptMessage(request, stop).outcome, Outcome::Cancelled);
        EXPECT_EQ(ReadBytes(output), "an earlier output");
        EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
        EXPECT_EQ(FilesBelow(work(QString())).size(), 2)
            << FilesBelow(work(QString())).join(' ').toStdString();
    }
}

TEST_F(CancelTest, AStoppedDecryptionWritesNothing) {
    const QString output = work(QStringLiteral("with-file.zip"));
    WriteBytes(work(QStringLiteral("notes.txt")), "appended notes");
    MessagePipelines pipeline(h->services);
    StopAfter never(1000);
    ASSERT_EQ(
        pipeline
            .EncryptMessage({QStringLiteral("see the notes"), work(QStringLiteral("notes.txt")),
                             output, QString::fromLatin1(Harness::kKey)},
                            never)
            .outcome,
        Outcome::Done);

    StopAfter counting(1000);
    const DecryptionRequest request{output, received(), QString::fromLatin1(Harness::kKey)};
    ASSERT_EQ(pipeline.DecryptMessage(request, counting).outcome, Outcome::Done);
    const int points = counting.asked();
    ASSERT_TRUE(QFile::remove(received() + QStringLiteral("/notes.txt")));

    for (int stopAt = 1; stopAt <= points; ++stopAt) {
        SCOPED_TRACE(stopAt);
        StopAfter stop(stopAt);
        const DecryptionResult result = pipeline.DecryptMessage(request, stop);
        EXPECT_EQ(result.outcome, Outcome::Cancelled);
        EXPECT_TRUE(result.text.isEmpty());
        EXPECT_THAT(FilesBelow(received()), IsEmpty());
        EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
    }
}

// A stop asked for while the folder for the appended file is being chosen (the program is
// quitting) ends the choosing: the file is skipped, and the skip question is not asked.
TEST_F(CancelTest, AStopDuringTheFolderChoiceSkipsTheFile) {
    const QString output = work(QStringLiteral("with-file.zip"));
    WriteBytes(work(QStringLiteral("notes.txt")), "appended notes");
    MessagePipelines pipeline(h->services);
    StopAfter never(1000);
    ASSERT_EQ(
        pipeline
            .EncryptMessage({QStringLiteral("see the notes"), work(QStringLiteral("notes.txt")),
                             output, QString::fromLatin1(Harness::kKey)},
                            never)
            .outcome,
        Outcome::Done);

    // Cancels the first folder choice and asks to stop; a second choice would name a folder.
    class StopAtFolderChoice : public PipelineProgress {
      public:
        explicit StopAtFolderChoice(QString folder) : folder_(std::move(folder)) {}
        QString ChooseFolderForAppendedFile() override {
            return choices_++ == 0 ? QString() : folder_;
        }
        bool CancelRequested() const override { return choices_ > 0; }

      private:
        QString folder_;
        int choices_ = 0;
    } progress(received());
    const DecryptionResult result =
        pipeline.DecryptMessage({output, QString(), QString::fromLatin1(Harness::kKey)}, progress);
    EXPECT_EQ(result.appendedFile, AppendedFileState::Skipped);
    EXPECT_EQ(result.text, QStringLiteral("see the notes"));
    EXPECT_THAT(FilesBelow(received()), IsEmpty());
    EXPECT_THAT(FilesBelow(tempBase()), IsEmpty());
}

} // namespace
} // namespace e2e
