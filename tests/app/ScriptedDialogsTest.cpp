/*
 * Checks ScriptedDialogs, which hands out queued answers and file choices in the order they were
 * queued, records every call it receives, and reports a gtest failure when the code asks for
 * something the script did not foresee or a queued answer is never asked for. A box with only an
 * OK button takes nothing from the answer queue, and an Extra answer goes only to a box that has
 * an extra button.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A Yes/No box whose default is No, so the script has to supply its answer.
MessageRequest Question(const QString& text) {
    return {text, "Title", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No};
}

TEST(ScriptedDialogs, RecordsCallsAndAnswersQuestionsInOrder) {
    ScriptedDialogs dialogs;
    dialogs.queueAnswer(MsgAnswer::Yes);
    dialogs.queueAnswer(MsgAnswer::No);
    dialogs.queueChoice("/tmp/in.zip");

    EXPECT_EQ(dialogs.showMessage({"Done.", "T", MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok}),
              MsgAnswer::Ok)
        << "an OK box takes nothing from the queue";
    EXPECT_EQ(dialogs.showMessage(Question("First?")), MsgAnswer::Yes);
    EXPECT_EQ(
        dialogs.chooseOpenFile(Chooser::InputFile, "Input", "Encrypted messages | *.zip", true),
        "/tmp/in.zip");
    EXPECT_EQ(dialogs.showMessage(Question("Second?")), MsgAnswer::No);

    // The four calls are kept in the order made: the OK box, First?, the file choice at index 2,
    // and Second?.
    ASSERT_EQ(dialogs.calls().size(), 4u);
    EXPECT_EQ(dialogs.calls()[2].kind, ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(dialogs.calls()[2].message.title, "Input");
    EXPECT_TRUE(dialogs.calls()[2].mustExist);
    // messageTexts lists message boxes only, so the file choice does not appear.
    EXPECT_EQ(dialogs.messageTexts(), QStringList({"Done.", "First?", "Second?"}));
}

TEST(ScriptedDialogs, FailsLoudlyWhenTheScriptDoesNotFit) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(dialogs.showMessage(Question("Unexpected?")), MsgAnswer::No);
        },
        "Unexpected question");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(dialogs.chooseFolder(Chooser::FolderForAppendedFile, "Folder"), "");
        },
        "Unexpected file or folder choice");
    // Nothing in the block asks a question, so the queued Yes is left over and must be reported.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.queueAnswer(MsgAnswer::Yes);
        },
        "never asked for");
}

TEST(ScriptedDialogs, AnExtraButtonIsPressedOnlyWhenTheScriptSaysSo) {
    MessageRequest done{"Done.", "T", MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok};
    done.extraButton = "Next step";
    ScriptedDialogs dialogs;
    dialogs.queueAnswer(MsgAnswer::Yes);
    // The Yes stays queued for the question that follows instead of being used up by the OK box.
    EXPECT_EQ(dialogs.showMessage(done), MsgAnswer::Ok) << "a Yes is not for this box";
    EXPECT_EQ(dialogs.showMessage(Question("Then?")), MsgAnswer::Yes);
    dialogs.queueAnswer(MsgAnswer::Extra);
    EXPECT_EQ(dialogs.showMessage(done), MsgAnswer::Extra);
    dialogs.queueAnswer(MsgAnswer::Extra);
    done.extraButton.clear();
    // With the extra button gone, the queued Extra is not used here and stays for the next box.
    EXPECT_EQ(dialogs.showMessage(done), MsgAnswer::Ok) << "no extra button to press";
    // That next box is a question, and an Extra queued for a Yes/No box is reported as a failure.
    EXPECT_NONFATAL_FAILURE(dialogs.showMessage(Question("Extra for a question?")),
                            "Queued answer Ok or Extra");
}

} // namespace
