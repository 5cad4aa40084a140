// IoResult: how every file utility reports its outcome, success or the system's error number
// with its text, so that callers test one thing and show the text as it is.
#pragma once

#include <QString>
#include <utility>

// The system's description of an error number (for example "No such file or directory").
QString SystemErrorText(int errorNumber);

class [[nodiscard]] IoResult {
  public:
    // Success.
    IoResult() = default;
    // A failure the system reported through errorNumber, described in its own words.
    static IoResult FromErrno(int errorNumber) {
        return IoResult(errorNumber, SystemErrorText(errorNumber));
    }
    // A failure in the program's words; errorNumber is the nearest system error, or 0 when the
    // system reported none.
    static IoResult Failure(int errorNumber, QString text) {
        return IoResult(errorNumber, std::move(text));
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // 0 on success.
    int errorNumber() const { return errorNumber_; }
    // "" on success.
    const QString& text() const { return text_; }

  private:
    IoResult(int errorNumber, QString text)
        : failed_(true), errorNumber_(errorNumber), text_(std::move(text)) {}

    bool failed_ = false;
    int errorNumber_ = 0;
    QString text_;
};
