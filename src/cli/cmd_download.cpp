// ombrel-cli download: the program and its offline record into the programmer, then the
// verification of every channel, as the window's download button does.
#include "cli/cli_commands.h"
#include "cli/programmer_job.h"

namespace {

const CliCommandRegistration registration(
    {QStringLiteral("download"),
     QStringLiteral("download --hex FILE [--options FILE] [--voice FILE]   download the program and its "
                    "offline options, then verify"),
     [](CliContext &context, const QStringList &args) { return run_job_command(context, args, false, run_download); },
     QStringLiteral("  --hex FILE       the program, an Intel HEX file\n"
                    "  --options FILE   the offline options (ombrel-cli options prints a file to start from);\n"
                    "                   default: those the chip's options dialog opens with\n"
                    "  --voice FILE     the voice data of a voice chip, at most 256 KiB\n"
                    "Stores the program and its offline record in the programmer, then verifies every channel.")});

} // namespace
