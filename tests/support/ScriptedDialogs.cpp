/*
 * Implements the scripted UserDialogs fake. Each public call goes through record, which stores the
 * call and runs the observer, and then takes its answer from the answers_ or choices_ deque. A
 * missing or unsuitable answer is reported with ADD_FAILURE, which does not stop the test, and the
 * caller gets No or an empty path.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

// Runs when the fake leaves scope, so answers or paths that were queued but never used fail the
// test that queued them.
ScriptedDialogs::~ScriptedDialogs() {
    if (!answers_.empty())
        ADD_FAILURE() << answers_.size() << " queued answer(s) were never asked for";
    if (!choices_.empty())
        ADD_FAILURE() << choices_.size() << " queued file or folder choice(s) were never asked for";
}

std::vector<MessageRequest> ScriptedDialogs::messages() const {
    std::vector<MessageRequest> result;
    for (const Call& call : calls_)
        if (call.kind == Kind::Message) result.push_back(call.message);
    return result;
}

QStringList ScriptedDialogs::messageTexts() const {
    QStringList result;
    for (const MessageRequest& message : messages()) result.append(message.text);
    return result;
}

namespace {
// A file or folder choice is recorded with its title in the message fields.
MessageRequest choiceRequest(const QString& title) {
    MessageRequest request;
    request.title = title;
    return request;
}
} // namespace

void ScriptedDialogs::record(Call call) {
    calls_.push_back(std::move(call));
    // The observer gets calls_.back(), the stored copy, so the call is already in calls() and no
    // queue has been touched yet.
    if (observer_) observer_(calls_.back());
}

MsgAnswer ScriptedDialogs::showMessage(const MessageRequest& request) {
    record({Kind::Message, request, {}, false});
    // An OK box uses up a queued answer only for an extra button. For example, with the queue
    // [Extra, Yes] and no extra button, it answers Ok and leaves both answers queued.
    if (request.buttons == MsgButtons::Ok) {
        if (request.extraButton.isEmpty() || answers_.empty() ||
            answers_.front() != MsgAnswer::Extra)
            return MsgAnswer::Ok;
        answers_.pop_front();
        return MsgAnswer::Extra;
    }

    if (answers_.empty()) {
        ADD_FAILURE() << "Unexpected question (no answer queued): \"" << request.text.toStdString()
                      << "\"";
        return MsgAnswer::No;
    }
    const MsgAnswer answer = answers_.front();
    // The answer is popped before it is checked, so a rejected Ok or Extra is still used up and
    // the next question gets the answer after it.
    answers_.pop_front();
    if (answer == MsgAnswer::Ok || answer == MsgAnswer::Extra) {
        ADD_FAILURE() << "Queued answer Ok or Extra given to a Yes/No question: \""
                      << request.text.toStdString() << "\"";
        return MsgAnswer::No;
    }
    return answer;
}

QString ScriptedDialogs::nextChoice(const QString& title) {
    if (choices_.empty()) {
        ADD_FAILURE() << "Unexpected file or folder choice (none queued): \"" << title.toStdString()
                      << "\"";
        return {};
    }
    QString path = choices_.front();
    choices_.pop_front();
    return path;
}

QString ScriptedDialogs::chooseOpenFile(Chooser chooser, const QString& title,
                                        const QString& filter, bool mustExist) {
    // The call is recorded before the queue is read, so calls() still lists a choice that had no
    // queued path.
    record({Kind::OpenFile, choiceRequest(title), filter, mustExist, {}, chooser});
    return nextChoice(title);
}

QString ScriptedDialogs::chooseSaveFile(Chooser chooser, const QString& title,
                                        const QString& filter, ReplaceQuestion replace) {
    record({Kind::SaveFile, choiceRequest(title), filter, false, replace, chooser});
    return nextChoice(title);
}

QString ScriptedDialogs::chooseFolder(Chooser chooser, const QString& title) {
    record({Kind::Folder, choiceRequest(title), {}, false, {}, chooser});
    return nextChoice(title);
}
