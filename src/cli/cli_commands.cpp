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

CliCommandRegistration::CliCommandRegistration(CliCommand command)
{
    registry().append(std::move(command));
}
