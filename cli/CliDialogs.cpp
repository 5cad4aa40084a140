#include "CliDialogs.h"

#include "Console.h"
#include "text/ProgramText.h"
#include "text/TextEntries.h"

void CliDialogs::say(const QString& text) const {
    WriteText(stderr, text + QLatin1Char('\n'));
}

MsgAnswer CliDialogs::showMessage(const MessageRequest& request) {
    QString shown = request.title.isEmpty() ? QString() : request.title + QLatin1Char('\n');
    shown += request.text;
    if (request.buttons != MsgButtons::YesNo) {
        say(shown);
        return MsgAnswer::Ok;
    }
    // The question and the answer both go to the log, so a script's output shows what was
    // decided on its behalf.
    const MsgAnswer answer = Answer(request.question);
    shown +=
        QLatin1Char('\n') + text_.GetProgramText(answer == MsgAnswer::Yes ? Entry::kCliAnsweredYes
                                                                          : Entry::kCliAnsweredNo);
    if (answer == MsgAnswer::No && request.question == Question::UnpackChangedMessage)
        shown += QLatin1Char('\n') + text_.GetProgramText(Entry::kCliForceHint);
    say(shown);
    return answer;
}

MsgAnswer CliDialogs::Answer(Question question) const {
    switch (question) {
    case Question::UnpackChangedMessage:
        return policy_.force ? MsgAnswer::Yes : MsgAnswer::No;
    case Question::SkipAppendedFile: // no folder to write to: skip rather than ask forever
        return MsgAnswer::Yes;
    default:
        // A question nobody foresaw stops the operation rather than guessing.
        return MsgAnswer::No;
    }
}

QString CliDialogs::chooseOpenFile(Chooser, const QString&, const QString&, bool) {
    return QString();
}

QString CliDialogs::chooseSaveFile(Chooser, const QString&, const QString&, ReplaceQuestion) {
    return QString();
}

QString CliDialogs::chooseFolder(Chooser, const QString&) {
    return QString();
}
