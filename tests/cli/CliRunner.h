// Runs the built sealpost-cli as a child process, the way a user or a script meets it: with
// its own environment, working folder and standard streams, or on a pseudo-terminal.
#pragma once

#include "AppTestHelpers.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <ostream>

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The tool in the folder of the running test, which the build shares with it.
QString CliProgram();

// Runs the tool (program: another copy of it) to its end with input on its standard input
// (closed afterwards).
CliRun RunCli(const QStringList& arguments, const QProcessEnvironment& environment,
              const QString& workingFolder, const QByteArray& input = QByteArray(),
              const QString& program = CliProgram());

struct TerminalRun {
    int exitCode = -1;
    QByteArray screen;         // everything the tool wrote to the terminal
    bool echoRestored = false; // the terminal echoes and edits lines again afterwards
};

// Runs the tool with a pseudo-terminal as its standard input, output and error; once the
// screen shows waitFor, types keys, then sends the signal (0: none).
TerminalRun RunCliOnTerminal(const QStringList& arguments, const QProcessEnvironment& environment,
                             const QByteArray& waitFor, const QByteArray& keys, int signal = 0);
