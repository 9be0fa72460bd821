// ombrel-cli decrypt: what an encrypted program file holds, told as an imported package is
// told, without a programmer: its program's range and check number and the options a
// download of it would take.
#include <QFileInfo>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/file_jobs.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"
#include "packages/sdf_file.h"
#include "options/chosen_options.h"
#include "options/decrypted_options.h"
#include "options/offline_buffers.h"
#include "options/package_summary.h"
#include "options/record_assembly.h"
#include "worker/thread_main.h"

namespace {

// Exit status 2 in the help's list: an input was refused before anything was sent.
constexpr int REFUSED = 2;

int decrypt(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    std::uint32_t key = 0;
    // false here, where encrypt passes true and its usage requires --key. Any nonzero result is
    // returned directly as the exit status.
    if (const int code = take_file_key(context, args, false, key))
        return code;
    QString path;
    if (!take_single_file(context, args, QStringLiteral("encrypted file"), path))
        return 1;
    SdfFile decoded;
    const SdfRead read = read_sdf_file(path, key, decoded);
    if (read != SdfRead::ok) {
        context.print(context.text(sdf_read_problem_key(read)), true);
        // A file that cannot be opened counts as a file failure (1). Any other read problem is a
        // refused input (2).
        return read == SdfRead::not_opened ? 1 : REFUSED;
    }
    const ChipSettings &chip = context.worker().chip();
    // The decoded program replaces the shared main_image. Its check numbers are then recomputed
    // with the current chip's setting, before the summary reads crc16 from it.
    install_sdf_program(decoded, main_image);
    compute_image_crcs(main_image, chip.Crcsign);
    ChosenOptions chosen;
    // The refusal is only checked after the summary is printed. Options the chip refuses are
    // therefore still summarised, and the command then returns 2.
    const OptionsRefusal refusal = decrypted_options(chip, decoded.header.data(), chosen);

    OfflineBuffers buffers;
    buffers.allocate();
    // The record is assembled as a download would assemble it, so that the summary can read the
    // options from it. Nothing is sent to a programmer.
    put_head_and_options(buffers.flash_array.data(), chip, main_image, chosen.flash, chosen.otp, 0);
    PackageSummaryInput summary;
    summary.record = buffers.flash_array.data();
    summary.burn_times_add = chosen_burn_add(chip, chosen);
    summary.file_name = QFileInfo(path).fileName();
    summary.start_address = main_image.start_address;
    summary.end_address = main_image.end_address;
    summary.crc16 = main_image.crc16;
    context.print(context.text(QStringLiteral("OPERATION_TIPS/file_jiemi_succ")));
    for (const QString &line : program_summary(summary, chip.family()))
        context.print(line);
    if (!refusal.refused())
        return 0;
    context.print(context.text(refusal.key), true);
    return REFUSED;
}

const CliCommandRegistration registration(
    {QStringLiteral("decrypt"),
     QStringLiteral("decrypt FILE [--key K]   what an encrypted file holds, opened with this host's key or K"),
     decrypt});

} // namespace
