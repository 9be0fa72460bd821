// ombrel-cli verify: reads back what the programmer holds and compares it with the program
// and the offline record a download of it would send, as the window's verify button does.
#include "cli/cli_commands.h"
#include "cli/programmer_job.h"

namespace {

const CliCommandRegistration registration(
    {QStringLiteral("verify"),
     QStringLiteral("verify --hex FILE [--channels all|1,3|1] [--options FILE] [--voice FILE]   compare the "
                    "programmer's channels with the program and options"),
     [](CliContext &context, const QStringList &args) { return run_job_command(context, args, true, run_verify); },
     QStringLiteral("  --hex FILE       the program the channels should hold, an Intel HEX file\n"
                    "  --channels all|1,3|1  the channels to compare (default: all)\n"
                    "  --options FILE   the offline options of the download to compare with\n"
                    "  --voice FILE     the voice data of that download\n"
                    "Compares the channels with the program and the record a download with the same options\n"
                    "would send; the JSON report gives each channel's verdict and the differences listed.")});

} // namespace
