// ombrel-cli encrypt: an encrypted program file (.sdf) for another site, its options as the
// chip's options dialog would accept them and its key typed as in the dialog's key field.
#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/file_jobs.h"
#include "image/image_buffer.h"
#include "packages/sdf_file.h"
#include "packages/whole_file.h"
#include "options/chosen_options.h"
#include "options/offline_buffers.h"
#include "options/record_options.h"
#include "worker/thread_main.h"

namespace {

int encrypt(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    std::uint32_t key = 0;
    // true here, where decrypt passes false, because encrypt's usage makes --key required.
    if (const int code = take_file_key(context, args, true, key))
        return code;
    QString out;
    ChosenOptions chosen;
    // Fills out and chosen from the remaining arguments. A nonzero result is already the exit
    // status.
    if (const int code = prepare_file_job(context, args, false, out, chosen))
        return code;
    const ChipSettings &chip = context.worker().chip();
    OfflineBuffers buffers;
    buffers.allocate();
    unsigned char *record = buffers.flash_array.data();
    // The record gets only its head and the keyed option encoding, with no user data or burn
    // counts. build_sdf then wraps it with the program and the key.
    fill_record_head(record, chip, main_image);
    encode_chip_options_keyed(record, chip, chosen.flash, chosen.otp);
    const QByteArray file = build_sdf(record, main_image, key);
    // An empty build result and a failed write both give the same failure message and status 1.
    if (file.isEmpty() || write_whole_file(out, file) != WholeFileWrite::written) {
        context.print(context.text(QStringLiteral("OPERATION_TIPS/file_encry_fail")), true);
        return 1;
    }
    context.print(context.text(QStringLiteral("OPERATION_TIPS/file_encry_success")));
    context.print(out);
    return 0;
}

const CliCommandRegistration registration(
    {QStringLiteral("encrypt"),
     QStringLiteral("encrypt --hex FILE --key K --out FILE [--options FILE]   write the program and its offline "
                    "options as an encrypted file, key 10000 to 65535"),
     encrypt});

} // namespace
