// ombrel-cli custom-data: lists the custom data the programmer wrote last on each channel,
// read as the chosen chip's series shows it.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "worker/thread_main.h"

namespace {

int run_custom_data(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("custom-data takes no arguments besides the common options: ") +
                                      args.join(QLatin1Char(' ')));
    context.worker().slot_view_custom_data();
    return context.request_exit_code();
}

const CliCommandRegistration registration(
    {QStringLiteral("custom-data"),
     QStringLiteral("custom-data      list the custom data the programmer wrote last on each channel"),
     run_custom_data});

} // namespace
