#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CliContext;

// A sub-command: its name, a one-line usage text, the function that runs it, and what its
// --help adds to the usage line (its own options, one per line). Returns the process exit
// code.
struct CliCommand {
    QString name;
    QString usage;
    std::function<int(CliContext &, const QStringList &args)> run;
    QString help = QString();
};

const QList<CliCommand> &cli_commands();
const CliCommand *find_cli_command(const QString &name);

// Registers a sub-command at start-up; used at namespace scope in each cmd_*.cpp.
struct CliCommandRegistration {
    explicit CliCommandRegistration(CliCommand command);
};
