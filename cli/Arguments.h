// Arguments: the command line: which command, and the options it was given. Parsing reports the
// first mistake as a message from the program text, so the user sees the same words everywhere.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ProgramText;

enum class Command { Help, Encrypt, Decrypt, Checksum, GenKey };

struct CliArguments {
    Command command = Command::Help;
    // Paths are never empty when given: the parser refuses an empty value.
    QString output; // encrypt: -o OUT
    QString text;   // encrypt: --text TEXT
    bool hasText = false;
    QString textFile;  // encrypt: --text-file F
    QString append;    // encrypt: --append FILE
    bool mail = false; // encrypt: --mail, the output attached to a new e-mail
    QString input;     // decrypt: IN
    QString folder;    // decrypt: --folder DIR
    bool force = false;
    QString keyFile; // every command but help: --key-file K (genkey: the file to write)
};

struct ParsedArguments {
    bool ok = false;
    // Help was asked for without a command to run: print it to standard error, usage status.
    bool helpForMissingCommand = false;
    CliArguments arguments;
    QString error; // the mistake, with the hint to --help; "" when ok
};

// arguments: the command line without the program's name, as the bytes the system passed.
ParsedArguments ParseArguments(const QList<QByteArray>& arguments, const ProgramText& text);

// The whole help: commands, options, key sources, exit statuses.
QString HelpText(const ProgramText& text);
