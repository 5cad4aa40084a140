// Result: how app/ reports the outcome of anything that can fail, success or what failed. A
// failure carries the system's error number with its text (so callers show the text as it
// is), and, where the caller acts on it, the kind of failure in the program's own terms.
#pragma once

#include <QString>
#include <string.h>
#include <utility>

// The system's description of an error number (for example "No such file or directory").
inline QString SystemErrorText(int errorNumber) {
    char buffer[256] = {};
    // The GNU variant returns a pointer to the text, which need not be buffer.
    return QString::fromLocal8Bit(::strerror_r(errorNumber, buffer, sizeof buffer));
}

// For results whose callers need no more than the error number and its text.
enum class NoFailureKind { Failed };

template <typename Kind> class [[nodiscard]] Result {
  public:
    // Success.
    Result() = default;
    // A failure the system reported through errorNumber, described in its own words.
    static Result FromErrno(int errorNumber, Kind kind = Kind{}) {
        return Result(kind, errorNumber, SystemErrorText(errorNumber));
    }
    // A failure in the program's words; errorNumber is the nearest system error, or 0 when the
    // system reported none.
    static Result Failure(int errorNumber, QString text) {
        return Result(Kind{}, errorNumber, std::move(text));
    }
    // A failure the caller tells apart by its kind.
    static Result Failure(Kind kind, int errorNumber = 0, QString text = {}) {
        return Result(kind, errorNumber, std::move(text));
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Meaningful only on failure.
    Kind kind() const { return kind_; }
    bool failedWith(Kind kind) const { return failed_ && kind_ == kind; }
    // 0 on success.
    int errorNumber() const { return errorNumber_; }
    // "" on success.
    const QString& text() const { return text_; }

    bool operator==(const Result&) const = default;

  private:
    Result(Kind kind, int errorNumber, QString text)
        : failed_(true), kind_(kind), errorNumber_(errorNumber), text_(std::move(text)) {}

    bool failed_ = false;
    Kind kind_{};
    int errorNumber_ = 0;
    QString text_;
};

// The outcome of a file or system operation: the error number and its text say it all.
using IoResult = Result<NoFailureKind>;
