// ombrel-cli clear: clears the project stored in the programmer.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/connect_first.h"
#include "worker/thread_main.h"

namespace {

int run_clear(CliContext &context, const QStringList &args)
{
    // Whatever remains after the common options is refused before the programmer is touched.
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("clear takes no arguments besides the common options: ") +
                                      args.join(QLatin1Char(' ')));
    // The clear needs a connection. If connecting fails, the context's recorded status is
    // returned.
    if (!connect_first(context))
        return context.request_exit_code();
    context.worker().slot_clear_writer();
    // The result is read from the context after the worker's call, not from the call itself.
    return context.request_exit_code();
}

const CliCommandRegistration registration({QStringLiteral("clear"),
                                           QStringLiteral("clear            clear the project stored in the programmer"),
                                           run_clear});

} // namespace
