// ExitStatus: the tool's exit statuses: the kind of failure, so that scripts can tell a wrong key
// from a damaged message or a full disk. --help documents the same list.
#pragma once

#include "message/Pipelines.h"

enum class ExitStatus {
    Success = 0,
    Declined = 1,
    Usage = 2,
    Key = 3,
    Input = 4,
    Engine = 5,
    DigestMismatch = 6,
    Output = 7,
    // A run stopped by a signal ends with 128 + its number: 130 for Ctrl-C, 143 for SIGTERM.
};

constexpr ExitStatus ExitStatusOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done:
        return ExitStatus::Success;
    case Outcome::Declined:
        return ExitStatus::Declined;
    case Outcome::Usage:
        return ExitStatus::Usage;
    case Outcome::Key:
        return ExitStatus::Key;
    case Outcome::Input:
        return ExitStatus::Input;
    case Outcome::Engine:
        return ExitStatus::Engine;
    case Outcome::DigestMismatch:
        return ExitStatus::DigestMismatch;
    case Outcome::Output:
        return ExitStatus::Output;
    case Outcome::Cancelled:
        return ExitStatus::Declined;
    }
    return ExitStatus::Engine;
}
