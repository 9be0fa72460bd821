// ombrel-cli package: configuration packages for the production lines, made from a program
// as the configuration role's generator makes them, and shown as its import tells them.
#include <QFileInfo>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/file_jobs.h"
#include "cli/programmer_job.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "packages/package_record.h"
#include "packages/package_file.h"
#include "packages/whole_file.h"
#include "options/chosen_options.h"
#include "options/offline_buffers.h"
#include "options/record_assembly.h"
#include "options/voice_store.h"
#include "worker/thread_main.h"

namespace {

// Exit status for a record the checks refused; failures to write the package return 1 instead.
constexpr int REFUSED = 2;

// The record a download of the program would send, in a package written to out.
int create(CliContext &context, QStringList args)
{
    QString out;
    ChosenOptions chosen;
    // prepare_file_job takes --hex, --options, --voice and --out, then loads the program into
    // main_image. Any nonzero status (1 for a malformed line, 2 for refused options, or the load's
    // own status) ends the command before a record is built.
    if (const int code = prepare_file_job(context, args, true, out, chosen))
        return code;
    const ChipSettings &chip = context.worker().chip();
    OfflineBuffers buffers;
    // The record is assembled in flash_array, so the buffers must be allocated before the pointer
    // on the next line is taken.
    buffers.allocate();
    unsigned char *record = buffers.flash_array.data();
    // Channel mode 0, all channels, because a package is not tied to a channel choice the way a
    // download with --channels is.
    put_head_and_options(record, chip, main_image, chosen.flash, chosen.otp, 0);
    // A non-empty result is a text key, not a message: it is translated through context.text,
    // printed as an error and ends with status 2, and no file is written.
    const QString refused =
        check_and_complete_record(record, chip, main_image, custom_data_area(chip, chosen), RecordMarks());
    if (!refused.isEmpty()) {
        context.print(context.text(refused), true);
        return REFUSED;
    }
    // The burn-add choice goes in as 1 or 0. The package also takes the chosen user data and the
    // voice store filled while the options were chosen.
    const QByteArray package = package_for_record(record, chip, main_image, chosen_burn_add(chip, chosen) ? 1 : 0, 0,
                                                  chosen.user_data.data(), voice_store);
    const QString path = package_output_path(out);
    // An empty package is treated as not_written, so write_whole_file is never called with nothing
    // to write. not_created prints the path before its text because the file itself could not be
    // made.
    switch (package.isEmpty() ? WholeFileWrite::not_written : write_whole_file(path, package)) {
    case WholeFileWrite::written:
        break;
    case WholeFileWrite::not_created:
        context.print(path + package_not_created_text(), true);
        return 1;
    case WholeFileWrite::not_written:
        context.print(package_not_written_text(), true);
        return 1;
    }
    context.print(context.text(QStringLiteral("OPERATION_TIPS/package_written")));
    context.print(path);
    return 0;
}

int show(CliContext &context, QStringList args)
{
    QString path;
    if (!take_single_file(context, args, QStringLiteral("package file"), path))
        return 1;
    Package package;
    if (const int code = read_cli_package(context, path, package))
        return code;
    // The summary is built from the file's name without its folder, and each returned line is
    // printed on its own.
    for (const QString &line : imported_package_summary(package, QFileInfo(path).fileName()))
        context.print(line);
    return 0;
}

const CliCommandRegistration registration(
    {QStringLiteral("package"),
     QStringLiteral("package create --hex FILE --out FILE[.varnel] [--options FILE] [--voice FILE]   write the "
                    "configuration package a download of the program would send\n"
                    "  package show FILE   what an import of the package tells"),
     [](CliContext &context, const QStringList &arguments) {
         // The arguments are copied because takeFirst needs a mutable list. The first word picks
         // the action, and the rest belong to that action.
         QStringList args = arguments;
         const QString action = args.isEmpty() ? QString() : args.takeFirst();
         if (action == QLatin1String("create"))
             return create(context, args);
         if (action == QLatin1String("show"))
             return show(context, args);
         // This branch also covers a bare "package" with no action, since action is then an empty
         // string.
         return context.argument_error(QStringLiteral("package takes create or show"));
     }});

} // namespace
