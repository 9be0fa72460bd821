// ombrel-cli load: loads a program file into the image as the file menu does and prints
// the same report.
#include <QFileInfo>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "config/chip_settings.h"
#include "image/local_file_kind.h"
#include "worker/thread_main.h"

namespace {

int run_load(CliContext &context, const QStringList &args)
{
    if (args.size() != 1)
        return context.argument_error(QStringLiteral("load takes exactly one program file"));
    // The report shows the full path, as the file dialog gives it.
    const QString path = QFileInfo(args.first()).absoluteFilePath();
    context.worker().slot_local_files(path, local_file_kind(context.worker().chip().chip_type).type);
    return context.request_exit_code();
}

const CliCommandRegistration registration({QStringLiteral("load"),
                                           QStringLiteral("load FILE        load a HEX program file and show its "
                                                          "address range and check number"),
                                           run_load});

} // namespace
