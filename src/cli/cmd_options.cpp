// ombrel-cli options: the chip's offline options as an options file, the starting point of
// download --options FILE.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "options/chosen_options.h"
#include "worker/thread_main.h"

namespace {

int run(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("options takes no arguments besides the common options: ") +
                                      args.join(QLatin1Char(' ')));
    context.print(opening_options_text(context.files().user_conf(), context.worker().chip()).trimmed());
    return 0;
}

const CliCommandRegistration registration(
    {QStringLiteral("options"),
     QStringLiteral("options          print the chip's offline options as a file for download --options"), run});

} // namespace
