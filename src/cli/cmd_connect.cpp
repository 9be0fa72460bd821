// ombrel-cli connect: the connection handshake and the programmer's status report.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "worker/thread_main.h"

namespace {

int run_connect(CliContext &context, const QStringList &args)
{
    // Unlike clear, this command does not call connect_first, because slot_connect is itself the
    // handshake it runs.
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("connect takes no arguments besides the common options: ") +
                                      args.join(QLatin1Char(' ')));
    context.worker().slot_connect();
    // The exit status is taken from the context after the handshake.
    return context.request_exit_code();
}

const CliCommandRegistration registration({QStringLiteral("connect"),
                                           QStringLiteral("connect [--chip NAME] [--programmer sim|ftdi] [--lang zh|en]"),
                                           run_connect});

} // namespace
