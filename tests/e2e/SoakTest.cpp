// Many random round trips through the pipelines in one process: texts of every size and script,
// appended files up to the limit, random keys, and a share of damaged inputs. Every run must end
// as it should, and nothing may stay behind in the temporary folder. SEALPOST_SOAK_RUNS sets
// how many (a quick 60 by default; run it with 1000 under the sanitizers for a real soak).
#include "e2e_support.h"
#include "files/PathNames.h"
#include "message/MessageFormat.h"

#include <QRandomGenerator>
#include <gmock/gmock.h>

namespace e2e {
namespace {

QString RandomText(QRandomGenerator& random) {
    // Scripts the code page writes as one byte and those it writes as UTF-8.
    static const char16_t* const kAlphabets[] = {u"abcdefghijklmnopqrstuvwxyz ,.\n", u"àéîõüß€ ",
                                                 u"αβγδεζηθ ", u"東京大阪 ", u"🙂🚀 "};
    const int size = random.bounded(1, random.bounded(2) ? 200 : 30000);
    // Whole characters, so that emoji are never cut into halves of a surrogate pair.
    const QList<uint> alphabet = QString::fromUtf16(kAlphabets[random.bounded(5)]).toUcs4();
    QList<uint> text;
    while (text.size() < size) text.append(alphabet[random.bounded(int(alphabet.size()))]);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData()), text.size());
}

// Says No to every question (a damaged package is not unpacked) and keeps the last message.
class NoDialogs : public UserDialogs {
  public:
    MsgAnswer showMessage(const MessageRequest& request) override {
        last = request.text;
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    QString chooseOpenFile(Chooser, const QString&, const QString&, bool) override { return {}; }
    QString chooseSaveFile(Chooser, const QString&, const QString&, ReplaceQuestion) override {
        return {};
    }
    QString chooseFolder(Chooser, const QString&) override { return {}; }
    QString last;
};

QString RandomKey(QRandomGenerator& random) {
    QString key;
    const int length = random.bounded(16, 65);
    while (key.size() < length) key += QChar(u'!' + random.bounded(94));
    return key;
}

TEST_F(PipelineTest, SoakOfRandomRoundTripsAndDamagedInputs) {
    const int runs = qEnvironmentVariableIsSet("SEALPOST_SOAK_RUNS")
                         ? qEnvironmentVariableIntValue("SEALPOST_SOAK_RUNS")
                         : 60;
    QRandomGenerator random(20261213);
    NoDialogs dialogs;
    PipelineServices services{h->utilpack, h->squeeze,    h->digest, h->tumbler, h->text,
                              dialogs,     h->tempFolder, h->random, h->report,  0};
    MessagePipelines pipeline(services);
    PipelineProgress quiet;
    int damaged = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        const QString text = RandomText(random);
        const QString key = RandomKey(random);
        QString appended;
        QByteArray content;
        if (random.bounded(2)) {
            const int size =
                random.bounded(8) == 0 ? int(MaxAppendedFileBytes) : random.bounded(1, 200000);
            content = QByteArray(size, Qt::Uninitialized);
            for (char& byte : content) byte = char(random.bounded(random.bounded(2) ? 256 : 4));
            appended = work(QStringLiteral("append-%1.bin").arg(run));
            WriteBytes(appended, content);
        }
        const QString output = work(QStringLiteral("out.zip"));
        const EncryptionResult sealed =
            pipeline.EncryptMessage({text, appended, output, key}, quiet);
        ASSERT_EQ(sealed.outcome, Outcome::Done) << dialogs.last.toStdString();

        const bool damage = random.bounded(5) == 0;
        if (damage) {
            ++damaged;
            QByteArray file = ReadBytes(output);
            const qsizetype at = random.bounded(40, int(file.size()));
            file[at] = char(file[at] ^ char(1 << random.bounded(8)));
            WriteBytes(output, file);
        }
        const DecryptionResult opened = pipeline.DecryptMessage({output, received(), key}, quiet);
        if (!damage) {
            ASSERT_EQ(opened.outcome, Outcome::Done) << dialogs.last.toStdString();
            EXPECT_EQ(opened.text, TrimBlanks(text));
            if (!appended.isEmpty()) {
                EXPECT_EQ(ReadBytes(opened.savedPath), content);
            }
        } else {
            // Any end but a crash: refused, or opened whole when the flip hit the disguise.
            EXPECT_NE(opened.outcome, Outcome::Engine) << dialogs.last.toStdString();
        }
        EXPECT_THAT(FilesBelow(tempBase()), ::testing::IsEmpty());
        for (const QString& file : FilesBelow(received())) QFile::remove(received() + '/' + file);
        if (!appended.isEmpty()) QFile::remove(appended);
    }
    RecordProperty("runs", runs);
    RecordProperty("damaged", damaged);
}

} // namespace
} // namespace e2e
