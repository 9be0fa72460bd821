// ombrel-cli verify: reads back what the programmer holds and compares it with the program
// and the offline record a download of it would send, as the window's verify button does.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/programmer_job.h"

namespace {

int run(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    JobInput input;
    if (!take_job_arguments(context, args, true, input))
        return 1;
    return run_verify(context, input);
}

const CliCommandRegistration registration(
    {QStringLiteral("verify"),
     QStringLiteral("verify --hex FILE [--channels all|1,3|1] [--options FILE] [--voice FILE]   compare the "
                    "programmer's channels with the program and options"),
     run});

} // namespace
