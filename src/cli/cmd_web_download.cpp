// ombrel-cli web-download: fetches a burn file from the burn-file service and downloads it
// into the programmer, as the window's web-file flow does, with the options dialog's
// defaults and the server's settings in place of the dialog.
#include <QEventLoop>
#include <QFile>

#include <functional>
#include <optional>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "options/offline_buffers.h"
#include "options/web_options.h"
#include "worker/thread_main.h"

namespace {

// The service counts burns in a 16-bit counter of the programmer.
constexpr int most_burns = 60000;
// A password file holds one line; anything longer is not one.
constexpr qint64 password_file_limit = 4096;

// Runs a request whose end may come later, from a reply, and waits for it.
RequestOutcome run_request(thread_main &worker, const std::function<void()> &start)
{
    // run_request serves both kinds of reply. If the worker emits signal_request_finished while
    // start() is still running, done is already true and exec is skipped. Without that check, the
    // loop would wait for a quit that had already come and gone.
    QEventLoop loop;
    bool done = false;
    // This stays failed unless the finished signal reports an outcome.
    RequestOutcome outcome = RequestOutcome::failed;
    const QMetaObject::Connection finished =
        QObject::connect(&worker, &thread_main::signal_request_finished, &loop, [&](RequestOutcome end) {
            done = true;
            outcome = end;
            loop.quit();
        });
    start();
    if (!done)
        loop.exec();
    // Disconnecting stops later requests from writing into this call's finished locals and its
    // finished loop.
    QObject::disconnect(finished);
    return outcome;
}

bool read_password(const QString &path, QString &password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reading one byte past the limit separates a 4096-byte file, which is accepted, from a longer
    // one: 4097 bytes read means the file is refused.
    const QByteArray text = file.read(password_file_limit + 1);
    if (text.size() > password_file_limit)
        return false;
    // Only the first line is kept. "secret\r\nrest" becomes "secret" once the trailing \r is
    // chopped, and an empty first line is refused by the return.
    password = QString::fromUtf8(text).section(QLatin1Char('\n'), 0, 0);
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return !password.isEmpty();
}

int run_web_download(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    bool found = false;
    bool malformed = false;
    bool ok = false;
    // found and malformed are reused for each option. toInt failing catches text such as "abc",
    // and the checks below also refuse a missing option.
    const int version_id = take_option(args, QStringLiteral("version-id"), &found, &malformed).toInt(&ok);
    if (!found || malformed || !ok)
        return context.argument_error(QStringLiteral("--version-id takes the version ID, a number"));
    const int count = take_option(args, QStringLiteral("count"), &found, &malformed).toInt(&ok);
    // The count must fit the programmer's counter limit: 0 and 60001 are both refused.
    if (!found || malformed || !ok || count < 1 || count > most_burns)
        return context.argument_error(QStringLiteral("--count takes the number of chips to burn, 1 to 60000"));
    const QString user = take_option(args, QStringLiteral("user"), &found, &malformed);
    if (!found || malformed || user.isEmpty())
        return context.argument_error(QStringLiteral("--user takes the account name"));
    const QString password_file = take_option(args, QStringLiteral("password-file"), &found, &malformed);
    QString password;
    if (!found || malformed || !read_password(password_file, password))
        return context.argument_error(
            QStringLiteral("--password-file takes a readable file whose first line is the password"));
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("web-download does not take: ") + args.join(QLatin1Char(' ')));

    thread_main &worker = context.worker();
    // Errors from the web flow go to the error stream as they arrive. The chip code and the burn
    // settings are kept from the worker's signals for the steps below.
    QObject::connect(&worker, &thread_main::signal_web_dialog_error_tip,
                     [&context](const QString &tip) { context.print(tip, true); });
    QString chip_code;
    QObject::connect(&worker, &thread_main::signal_web_msg_successful,
                     [&chip_code](const QString &code) { chip_code = code; });
    // This stays empty unless signal_web_files_write arrives. The second request treats that as a
    // failure even when it reports success.
    std::optional<WebBurnSettings> web;
    QObject::connect(&worker, &thread_main::signal_web_files_write,
                     [&web](bool temp, uint temp_address, bool fre, uint fre_address, bool accuracy,
                            double accuracy_value, bool encrypt, int burns) {
                         web = WebBurnSettings{temp,     temp_address,   fre,     fre_address,
                                               accuracy, accuracy_value, encrypt, burns};
                     });

    // The first request uses the version, count and account. A failure here ends the command with
    // the context's exit status, and nothing is connected.
    if (run_request(worker, [&] { worker.slot_web_files(version_id, count, user, password); }) !=
        RequestOutcome::succeeded)
        return context.request_exit_code();
    // The window connects again when the reply chooses another chip; here it always does, so
    // that the firmware check after the burn file knows the programmer.
    context.print(QStringLiteral("chip: ") + chip_code);
    // The connection's outcome is read right after the call rather than through run_request, the
    // same way connect_first reads it.
    worker.slot_connect();
    if (worker.last_request_outcome() != RequestOutcome::succeeded)
        return context.request_exit_code();
    // The second request passes the chip code learned from the first. It fails the command if the
    // reply brought no burn settings.
    if (run_request(worker, [&] { worker.slot_hex_web_data(version_id, count, user, password, chip_code); }) !=
            RequestOutcome::succeeded ||
        !web)
        return context.request_exit_code();

    OfflineBuffers buffers;
    buffers.allocate();
    // The chip settings are copied by value here, not held by reference as in the other commands.
    const ChipSettings chip = worker.chip();
    // The record is built from the loaded image and the server's settings. A refusal key is
    // translated by the worker and ends with the refused status, and nothing is sent.
    const QString refused = web_download_record(buffers, chip, main_image, *web);
    if (!refused.isEmpty()) {
        context.print(worker.text(refused), true);
        return exit_code_for(RequestOutcome::refused);
    }
    const bool otp = chip.family().otp;
    // Plain download mode: no verify-only run, channel mode 0 and no custom data area, since the
    // server settings replace the options dialog.
    worker.slot_set_operation_mode(OperationMode{false, 0, false});
    // OTP chips are sent no user or system data, so those pointers are null. The burn-count flag
    // is read from the first element of burn_times_add_array.
    worker.slot_write_to_writor(buffers.flash_array.data(), otp ? nullptr : buffers.user_data.data(),
                                otp ? nullptr : buffers.system_data.data(), buffers.burn_times_add_array[0] != 0);
    return context.request_exit_code();
}

const CliCommandRegistration registration(
    {QStringLiteral("web-download"),
     QStringLiteral("web-download --version-id N --count N --user NAME --password-file FILE\n"
                    "                   fetch a burn file from the burn-file service (WebSetting/URL_web_files) "
                    "and download it"),
     run_web_download});

} // namespace
