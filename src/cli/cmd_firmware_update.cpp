// ombrel-cli firmware-update: the programmer's full firmware update, the family firmware
// of the chosen chip and the main firmware, from the firmware files of a folder.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/connect_first.h"
#include "worker/thread_main.h"

namespace {

int run_firmware_update(CliContext &context, const QStringList &arguments)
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
    thread_main &worker = context.worker();
    if (found)
        worker.set_firmware_dir(dir);
    // The header's size follows the firmware version the connection learns.
    if (!connect_first(context))
        return context.request_exit_code();
    worker.slot_set_firmware_update_needed(true);
    worker.slot_firmware_update();
    return context.request_exit_code();
}

const CliCommandRegistration registration(
    {QStringLiteral("firmware-update"),
     QStringLiteral("firmware-update [--dir DIR]  update the programmer's firmware from the files in DIR "
                    "(default: Firmware beside the program)"),
     run_firmware_update});

} // namespace
