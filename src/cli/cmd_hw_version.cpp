// ombrel-cli hw-version: writes the programmer's hardware version 4.1, or clears it.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/connect_first.h"
#include "worker/thread_main.h"

namespace {

int run_hw_version(CliContext &context, const QStringList &args)
{
    // The arguments must be exactly "set 4.1" or "clear". Any other version, extra word or order
    // is refused before connecting.
    const bool set = args == QStringList{QStringLiteral("set"), QStringLiteral("4.1")};
    const bool clear = args == QStringList{QStringLiteral("clear")};
    if (!set && !clear)
        return context.argument_error(QStringLiteral("hw-version takes \"set 4.1\" or \"clear\": ") +
                                      args.join(QLatin1Char(' ')));
    // The programmer is connected only after the arguments have been accepted.
    if (!connect_first(context))
        return context.request_exit_code();
    // Version 4.1 as the window's menu writes it: 0x0191 = 401, shown v4.01.
    unsigned char version[2] = {0x01, 0x91};
    // The version bytes are passed only when setting, high byte first as in 0x0191.
    if (set)
        context.worker().slot_fir_version(version);
    else
        context.worker().slot_clear_fir_version();
    return context.request_exit_code();
}

const CliCommandRegistration registration(
    {QStringLiteral("hw-version"),
     QStringLiteral("hw-version set 4.1|clear  write or clear the programmer's hardware version"), run_hw_version});

} // namespace
