// CliDialogs: the dialogs of the pipelines on a terminal: every message goes to standard error
// (title, then text), and every question is answered by the tool's policy, which --help documents.
#pragma once

#include "text/UserDialogs.h"

#include <QString>

class ProgramText;

// What the user settled on the command line in place of the window's questions.
struct CliPolicy {
    bool force = false; // unpack a message whose check value does not match
};

class CliDialogs : public UserDialogs {
  public:
    // text may still be unloaded: it is read only when a question arrives.
    explicit CliDialogs(const ProgramText& text) : text_(text) {}

    void setPolicy(CliPolicy policy) { policy_ = std::move(policy); }

    // The tool's own messages: text alone on standard error.
    void say(const QString& text) const;

    MsgAnswer showMessage(const MessageRequest& request) override;
    // The tool names every file and folder on its command line: nothing is chosen here.
    QString chooseOpenFile(Chooser chooser, const QString& title, const QString& filter,
                           bool mustExist) override;
    QString chooseSaveFile(Chooser chooser, const QString& title, const QString& filter,
                           ReplaceQuestion replace) override;
    QString chooseFolder(Chooser chooser, const QString& title) override;

  private:
    MsgAnswer Answer(Question question) const;

    const ProgramText& text_;
    CliPolicy policy_;
};
