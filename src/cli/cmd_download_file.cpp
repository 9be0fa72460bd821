// ombrel-cli download --package FILE and download --sdf FILE: the download of an imported
// configuration package, which sends the package's own record, user data, burn-count flag
// and channel mode, and the download that follows a decryption, with the options the file
// carries. Both verify what they stored, as every download does.
#include <QFileInfo>

#include <array>
#include <memory>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/connect_first.h"
#include "cli/download_variant.h"
#include "cli/file_jobs.h"
#include "cli/programmer_job.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "packages/package_file.h"
#include "packages/sdf_file.h"
#include "options/chosen_options.h"
#include "options/decrypted_options.h"
#include "options/offline_buffers.h"
#include "options/record_assembly.h"
#include "options/voice_store.h"
#include "worker/thread_main.h"

namespace {

constexpr int REFUSED = 2;

// The file the variant names and nothing else left; empty, with the problem printed, when
// the arguments are not that.
QString take_variant_file(CliContext &context, QStringList &args, const char *variant)
{
    QString path;
    if (!take_path(context, args, variant, path))
        return QString();
    if (!args.isEmpty()) {
        context.print(QStringLiteral("unexpected arguments: ") + args.join(QLatin1Char(' ')), true);
        return QString();
    }
    return path;
}

int download_package(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    const QString path = take_variant_file(context, args, "package");
    if (path.isEmpty())
        return 1;
    Package package;
    if (const int code = read_cli_package(context, path, package))
        return code;
    const QString file_name = QFileInfo(path).fileName();
    // The package names its chip, as the import chooses it.
    thread_main &worker = context.worker();
    worker.slot_set_chip(package.chip);
    if (!connect_first(context))
        return context.request_exit_code();
    allocate_voice_store();
    install_package_program(package, main_image);
    install_package_voice(package, file_name, voice_store);
    for (const QString &line : imported_package_summary(package, file_name))
        context.print(line);

    OfflineBuffers buffers;
    buffers.allocate();
    put_package_options(package, buffers.flash_array.data(), buffers.user_data.data(),
                        buffers.burn_times_add_array.data());
    return send_download(context, buffers, package.channel_mode, package_custom_data_area(package));
}

int download_sdf(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    std::uint32_t key = 0;
    if (const int code = take_file_key(context, args, false, key))
        return code;
    const QString path = take_variant_file(context, args, "sdf");
    if (path.isEmpty())
        return 1;
    if (!connect_first(context))
        return context.request_exit_code();

    thread_main &worker = context.worker();
    std::array<unsigned char, SDF_OVERHEAD> header{};
    bool decoded = false;
    // The worker hands the decoded header over; its receiver owns the copy.
    const QMetaObject::Connection taken =
        QObject::connect(&worker, &thread_main::signal_encryption_data, [&](unsigned char *data, const QString &) {
            const std::unique_ptr<unsigned char[]> copy(data);
            std::copy(copy.get(), copy.get() + SDF_OVERHEAD, header.begin());
            decoded = true;
        });
    worker.slot_decrypt(key, QFileInfo(path).absoluteFilePath(), QStringLiteral("sdf"));
    QObject::disconnect(taken);
    if (const int code = context.request_exit_code())
        return code;
    if (!decoded)
        return 1;
    context.print(context.text(QStringLiteral("OPERATION_TIPS/file_jiemi_succ")));
    context.print(path);

    const ChipSettings &chip = worker.chip();
    ChosenOptions chosen;
    const OptionsRefusal refusal = decrypted_options(chip, header.data(), chosen);
    if (refusal.refused()) {
        context.print(context.text(refusal.key), true);
        return REFUSED;
    }
    OfflineBuffers buffers;
    buffers.allocate();
    put_head_and_options(buffers.flash_array.data(), chip, main_image, chosen.flash, chosen.otp, 0);
    std::copy(chosen.user_data.begin(), chosen.user_data.end(), buffers.user_data.begin());
    buffers.burn_times_add_array[0] = chosen_burn_add(chip, chosen) ? 1 : 0;
    return send_download(context, buffers, 0, custom_data_area(chip, chosen));
}

const CliCommandRegistration package_registration(
    {download_variant_name("package"),
     QStringLiteral("download --package FILE   download an imported configuration package as it stands, then verify"),
     download_package});

const CliCommandRegistration sdf_registration(
    {download_variant_name("sdf"),
     QStringLiteral("download --sdf FILE [--key K]   decrypt with this host's key or K, download with the file's "
                    "options, then verify"),
     download_sdf});

} // namespace
