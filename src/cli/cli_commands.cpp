/*
 * Keeps the sub-commands in one list, filled in registration order as each CliCommandRegistration
 * is constructed at start-up. Lookup by name returns the first match, or null.
 */
#include "cli/cli_commands.h"

namespace {

QList<CliCommand> &registry()
{
    static QList<CliCommand> commands;
    return commands;
}

} // namespace

const QList<CliCommand> &cli_commands()
{
    return registry();
}

const CliCommand *find_cli_command(const QString &name)
{
    for (const CliCommand &command : registry())
        if (command.name == name)
            return &command;
    return nullptr;
}

CliCommandRegistration::CliCommandRegistration(CliCommand command)
{
    registry().append(std::move(command));
}
