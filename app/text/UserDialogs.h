// UserDialogs: every message box, question, file choice and folder choice of the program goes
// through this interface, so the pipelines and windows stay free of widgets and every report a user
// would see can be checked in tests. The desktop program implements it with QMessageBox and
// QFileDialog, the command-line tool with stderr and its options, the tests with a scripted fake.
#pragma once

#include <QString>

enum class MsgIcon { None, Exclamation, Critical, Question, Information };
enum class MsgButtons { Ok, YesNo };
// Extra: the box's extra button (MessageRequest::extraButton) was pressed.
enum class MsgAnswer { Ok, Yes, No, Extra };
// Who asks before a file chosen to be written replaces an existing one: the file dialog, or
// the caller, which asks later, once the name is final.
enum class ReplaceQuestion { ByDialog, ByCaller };

// Which of the program's file and folder choices asks: each opens in the folder last used
// with it, so a user who keeps messages in one place and attachments in another is not sent
// back and forth.
enum class Chooser {
    FileToAppend,
    OutputFile,
    InputFile,
    FolderForAppendedFile,
    LoadText,
    SaveText,
};

// What a Yes/No box asks, whatever its wording in the current language: callers that answer
// questions themselves (the command-line tool, tests) recognise them by this.
enum class Question {
    None, // a message, not a question
    ShowHiddenKey,
    ClearKey,
    OverwriteOutput,
    OfferFileToAppend,
    UnpackChangedMessage,
    SkipAppendedFile,
};

struct MessageRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultAnswer = MsgAnswer::Ok; // the button that Enter presses
    Question question = Question::None;
    // A button beside OK that offers a next step (its caption; "" for none). An OK box only.
    QString extraButton = QString();
};

class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // Shows the message modally and returns the button pressed (Ok for an OK box, Extra for
    // its extra button).
    virtual MsgAnswer showMessage(const MessageRequest& request) = 0;
    // filter: description and pattern, e.g. "Encrypted messages | *.zip"; "" = all files.
    // mustExist: only an existing file may be chosen. Returns the path, or "" when cancelled.
    virtual QString chooseOpenFile(Chooser chooser, const QString& title, const QString& filter,
                                   bool mustExist) = 0;
    // A file to write; with ReplaceQuestion::ByDialog the implementation asks before an existing
    // file is replaced. Returns the path, or "" when cancelled.
    virtual QString chooseSaveFile(Chooser chooser, const QString& title, const QString& filter,
                                   ReplaceQuestion replace) = 0;
    // An existing folder; "" when cancelled.
    virtual QString chooseFolder(Chooser chooser, const QString& title) = 0;
};
