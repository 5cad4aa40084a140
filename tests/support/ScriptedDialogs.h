// A UserDialogs fake for tests: records every call in order and answers from queues.
//
// - An OK box answers Ok and takes nothing from the queue; one with an extra button answers
//   Extra when Extra is the next queued answer (and takes it), else Ok.
// - A Yes/No box takes the next queued answer; an empty queue, or an answer that is not Yes
//   or No, fails the running test and answers No (the choice that stops an operation).
// - File and folder choices take the next queued path ("" = the user cancelled); an empty
//   queue fails the running test and answers "".
// - Answers or paths still queued when the fake is destroyed fail the test: the code under
//   test asked fewer questions than the test expected.
#pragma once

#include "text/UserDialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class ScriptedDialogs : public UserDialogs {
  public:
    enum class Kind { Message, OpenFile, SaveFile, Folder };

    // One recorded call: a message box, or a choice with its title in message.title.
    struct Call {
        Kind kind = Kind::Message;
        MessageRequest message;
        QString filter;
        bool mustExist = false;
        ReplaceQuestion replace = ReplaceQuestion::ByDialog; // save choices
        Chooser chooser = Chooser::FileToAppend;             // file and folder choices
    };

    ScriptedDialogs() = default;
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void queueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
    void queueChoice(const QString& path) { choices_.push_back(path); }
    // Runs at every call, once it is recorded and before it is answered: a test looks at the
    // window as the user sees it while a box or a dialog is up.
    void onCall(std::function<void(const Call&)> observer) { observer_ = std::move(observer); }

    const std::vector<Call>& calls() const { return calls_; }
    // The message boxes alone, in order.
    std::vector<MessageRequest> messages() const;
    // The texts of the message boxes alone, in order.
    QStringList messageTexts() const;
    // Forgets the recorded calls (not the queues).
    void clearCalls() { calls_.clear(); }

    MsgAnswer showMessage(const MessageRequest& request) override;
    QString chooseOpenFile(Chooser chooser, const QString& title, const QString& filter,
                           bool mustExist) override;
    QString chooseSaveFile(Chooser chooser, const QString& title, const QString& filter,
                           ReplaceQuestion replace) override;
    QString chooseFolder(Chooser chooser, const QString& title) override;

  private:
    QString nextChoice(const QString& title);
    void record(Call call);

    std::vector<Call> calls_;
    std::deque<MsgAnswer> answers_;
    std::deque<QString> choices_;
    std::function<void(const Call&)> observer_;
};
