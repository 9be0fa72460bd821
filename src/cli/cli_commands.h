#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CliContext;

// A sub-command: its name, a one-line usage text, and the function that runs it.
// Returns the process exit code.
struct CliCommand {
    QString name;
    QString usage;
    std::function<int(CliContext &, const QStringList &args)> run;
};

const QList<CliCommand> &cli_commands();

// Registers a sub-command at start-up; used at namespace scope in each cmd_*.cpp.
struct CliCommandRegistration {
    explicit CliCommandRegistration(CliCommand command);
};
