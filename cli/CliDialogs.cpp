#include "CliDialogs.h"

#include "Console.h"
#include "Language.h"
#include "TextEntries.h"

#include <array>

namespace {

// A question of the pipelines, known by the entry its text starts with.
enum class Rule { Yes, No, YesWhenForced };
struct Question {
    Entry entry;
    Rule rule;
};

constexpr std::array<Question, 5> kQuestions{{
    {Entry::kOverwriteOutput, Rule::Yes},          // the user named the output with -o
    {Entry::kNoFileAppended, Rule::No},            // --append is the only way to append
    {Entry::kDigestMismatch, Rule::YesWhenForced}, // unpack a changed message only on --force
    {Entry::kSkipAppendedFile, Rule::Yes},         // no folder: skip rather than ask forever
    {Entry::kKeyIsHidden, Rule::No},               // the key is never hidden here
}};

} // namespace

void CliDialogs::say(const QString& text) const {
    WriteText(stderr, text + QLatin1Char('\n'));
}

MsgAnswer CliDialogs::showMessage(const MessageRequest& request) {
    QString shown = request.title.isEmpty() ? QString() : request.title + QLatin1Char('\n');
    shown += request.text;
    // The end of the decryption report speaks of the window's textbox and its reply button;
    // here the text has gone to standard output.
    if (const QString textbox = text_.GetProgramText(Entry::kTextInTextbox); !textbox.isEmpty()) {
        if (const qsizetype at = shown.indexOf(QStringLiteral("\n\n") + textbox); at >= 0)
            shown.truncate(at);
    }
    if (request.buttons != MsgButtons::YesNo) {
        say(shown);
        return MsgAnswer::Ok;
    }
    const MsgAnswer answer = Answer(request.text);
    shown +=
        QLatin1Char('\n') + text_.GetProgramText(answer == MsgAnswer::Yes ? Entry::kCliAnsweredYes
                                                                          : Entry::kCliAnsweredNo);
    if (answer == MsgAnswer::No && IsQuestion(request.text, Entry::kDigestMismatch))
        shown += QLatin1Char('\n') + text_.GetProgramText(Entry::kCliForceHint);
    say(shown);
    return answer;
}

bool CliDialogs::IsQuestion(const QString& question, Entry entry) const {
    const QString start = text_.GetProgramText(entry);
    // An entry without text would match every question.
    return !start.isEmpty() && question.startsWith(start);
}

MsgAnswer CliDialogs::Answer(const QString& question) const {
    for (const Question& q : kQuestions) {
        if (!IsQuestion(question, q.entry)) continue;
        switch (q.rule) {
        case Rule::Yes:
            return MsgAnswer::Yes;
        case Rule::No:
            return MsgAnswer::No;
        case Rule::YesWhenForced:
            return policy_.force ? MsgAnswer::Yes : MsgAnswer::No;
        }
    }
    // A question nobody foresaw stops the operation rather than guessing.
    return MsgAnswer::No;
}

QString CliDialogs::chooseOpenFile(const QString&, const QString&, bool) {
    return QString();
}

QString CliDialogs::chooseSaveFile(const QString&, const QString&) {
    return QString();
}

QString CliDialogs::chooseFolder(const QString&) {
    return policy_.folder;
}
