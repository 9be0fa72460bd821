// ombrel-cli download: the program and its offline record into the programmer, then the
// verification of every channel, as the window's download button does.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/programmer_job.h"

namespace {

int run(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    JobInput input;
    if (!take_job_arguments(context, args, false, input))
        return 1;
    return run_download(context, input);
}

const CliCommandRegistration registration(
    {QStringLiteral("download"),
     QStringLiteral("download --hex FILE [--options FILE] [--voice FILE]   download the program and its "
                    "offline options, then verify"),
     run});

} // namespace
