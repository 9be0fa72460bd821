/*
 * Helpers for commands that make or read files without a programmer. They take the program,
 * options, voice, output and key arguments, load the program into the worker, read a package and
 * look up its chip through the program's files. The int functions return an exit status: 0 to go
 * on, 1 for a malformed line or unreadable file, 2 for a refused input.
 */
#include "cli/file_jobs.h"

#include <QFileInfo>

#include "cli/cli_context.h"
#include "cli/programmer_job.h"
#include "config/chip_settings.h"
#include "packages/file_key.h"
#include "image/local_file_kind.h"
#include "packages/package_file.h"
#include "options/chosen_options.h"
#include "options/option_fields.h"
#include "options/voice_store.h"
#include "worker/thread_main.h"

namespace {

constexpr int REFUSED = 2;

} // namespace

int prepare_file_job(CliContext &context, QStringList &args, bool voice, QString &out, ChosenOptions &chosen)
{
    JobInput input;
    // The first malformed path stops at once. --voice is only taken when voice is offered;
    // otherwise it stays in args and is reported below as unexpected.
    if (!take_path(context, args, "hex", input.hex) || !take_path(context, args, "options", input.options) ||
        (voice && !take_path(context, args, "voice", input.voice)) || !take_path(context, args, "out", out))
        return 1;
    if (input.hex.isEmpty() || out.isEmpty())
        return context.argument_error(QStringLiteral("--hex FILE and --out FILE name the program and the file"));
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("unexpected arguments: ") + args.join(QLatin1Char(' ')));
    // The voice store is allocated before the options are chosen because a named voice file is
    // loaded into it during that step.
    allocate_voice_store();
    if (!choose_job_options(context, input, chosen))
        return REFUSED;
    thread_main &worker = context.worker();
    // The program is loaded from its absolute path, with the file kind chosen from the chip type,
    // and the load's status becomes the command's.
    worker.slot_local_files(QFileInfo(input.hex).absoluteFilePath(), local_file_kind(worker.chip().chip_type).type);
    return context.request_exit_code();
}

int read_cli_package(CliContext &context, const QString &path, Package &out)
{
    QByteArray bytes;
    if (!load_package_file(path, bytes)) {
        context.print(path + package_not_opened_text(), true);
        return 1;
    }
    ProgramFiles &files = context.files();
    const QString refused =
        read_package(bytes, [&files](const QString &name, ChipSettings &chip) { return files.load_chip(name, chip); },
                     out);
    if (refused.isEmpty())
        return 0;
    context.print(context.text(refused), true);
    return REFUSED;
}

int take_file_key(CliContext &context, QStringList &args, bool required, std::uint32_t &key)
{
    bool found = false;
    bool malformed = false;
    const QString text = take_option(args, QStringLiteral("key"), &found, &malformed);
    // "--key" with no value is malformed. A required key that is missing is an argument error
    // rather than a fallback to the stored key.
    if (malformed || (required && !found))
        return context.argument_error(QStringLiteral("--key K names the file's key, 10000 to 65535"));
    if (!found) {
        key = stored_file_key(context.files().user_conf());
        return 0;
    }
    if (parse_file_key(text, key))
        return 0;
    // A key that does not parse gets the options dialog's own message and status 2, not an
    // argument error.
    context.print(context.text(QStringLiteral("offline_dialog_otp/hex")), true);
    return REFUSED;
}

bool take_single_file(CliContext &context, QStringList &args, const QString &what, QString &path)
{
    // Exactly one argument that does not start with "--" is accepted. "a b" and "--x" are both
    // refused, and an empty list prints "name the" followed by what.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        context.print(args.isEmpty() ? QStringLiteral("name the %1").arg(what)
                                     : QStringLiteral("unexpected arguments: ") + args.join(QLatin1Char(' ')),
                      true);
        return false;
    }
    path = args.takeFirst();
    return true;
}
