/*
 * Runs the firmware update after a successful connection, pointing the worker at another firmware
 * folder first when one is given. Each step's status comes from the context.
 */
#include "cli/firmware_job.h"

#include "cli/cli_context.h"
#include "cli/connect_first.h"
#include "worker/thread_main.h"

int run_firmware_update(CliContext &context, const QString &firmware_dir)
{
    thread_main &worker = context.worker();
    if (!firmware_dir.isEmpty())
        worker.set_firmware_dir(firmware_dir);
    if (!connect_first(context))
        return context.request_exit_code();
    worker.slot_set_firmware_update_needed(true);
    worker.slot_firmware_update();
    return context.request_exit_code();
}
