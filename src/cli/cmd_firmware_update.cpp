// ombrel-cli firmware-update: the programmer's full firmware update, the family firmware
// of the chosen chip and the main firmware, from the firmware files of a folder.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/firmware_job.h"

namespace {

int firmware_update_command(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    bool found = false;
    bool malformed = false;
    const QString dir = take_option(args, QStringLiteral("dir"), &found, &malformed);
    if (malformed || (found && dir.isEmpty()))
        return context.argument_error(QStringLiteral("--dir takes the folder of the firmware files"));
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("firmware-update takes only --dir besides the common options: ") +
                                      args.join(QLatin1Char(' ')));
    return run_firmware_update(context, dir);
}

const CliCommandRegistration registration(
    {QStringLiteral("firmware-update"),
     QStringLiteral("firmware-update [--dir DIR]  update the programmer's firmware from the files in DIR "
                    "(default: Firmware beside the program)"),
     firmware_update_command});

} // namespace
