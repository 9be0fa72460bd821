/*
 * Runs the programmer's download and verify jobs. The arguments go into a JobInput, the options
 * are chosen as the dialog accepts them, and the job connects and loads the program. Then it
 * either builds and sends the offline record or sets a verify reference and starts the check.
 * voice_store and main_image carry state between these steps, so the voice store is allocated
 * before the options are chosen and the program is loaded before any record is built.
 */
#include "cli/programmer_job.h"

#include <QFileInfo>

#include "cli/cli_context.h"
#include "config/chip_settings.h"
#include "config/file_messages.h"
#include "image/image_buffer.h"
#include "image/local_file_kind.h"
#include "options/chosen_options.h"
#include "options/flash_record.h"
#include "options/offline_buffers.h"
#include "options/record_assembly.h"
#include "options/voice_store.h"
#include "worker/thread_main.h"

namespace {

// Exit status for a refused input, kept apart from 1 for failures of the programmer, link or
// files.
constexpr int REFUSED = 2;

// Maps the --channels text to a mode: "all" gives 0, "1,3" gives 2, "1" gives 1. Any other text,
// such as "1,2" or "ALL", gives -1.
int channel_mode_of(const QString &text)
{
    if (text == QLatin1String("all"))
        return 0;
    if (text == QLatin1String("1,3"))
        return 2;
    if (text == QLatin1String("1"))
        return 1;
    return -1;
}

} // namespace

bool take_path(CliContext &context, QStringList &args, const char *name, QString &path)
{
    bool found = false;
    bool malformed = false;
    path = take_option(args, QLatin1String(name), &found, &malformed);
    // A missing option is fine and leaves path empty. A malformed one, or "--hex=" with nothing
    // after it, is refused.
    if (malformed || (found && path.isEmpty())) {
        context.print(QStringLiteral("--%1 takes a file name").arg(QLatin1String(name)), true);
        return false;
    }
    return true;
}

namespace {

// A file that could not be taken: the dialog's own message, then the file's problem.
void print_file_problem(CliContext &context, const FileRead &read, const QString &path, qint64 limit)
{
    // Too-large files get the size message; every other problem gets the open-failure message.
    const QString key = read.problem == FileProblem::too_large ? QStringLiteral("MESSAGEBOX/file_size_over")
                                                                : QStringLiteral("MESSAGEBOX/file_open_fail");
    context.print(context.text(key) + QLatin1Char(' ') +
                      file_problem_text(*context.files().texts(), read, path, limit),
                  true);
}

// The voice file as the options dialog's voice button reads it.
bool load_voice(CliContext &context, const QString &path)
{
    const FileRead read = load_voice_file(path, voice_store);
    if (read.problem == FileProblem::none)
        return true;
    // The voice size limit is passed so the too-large text can state it.
    print_file_problem(context, read, path, VOICE_DATA_SIZE);
    return false;
}

} // namespace

bool choose_job_options(CliContext &context, const JobInput &input, ChosenOptions &chosen)
{
    const ChipSettings &chip = context.worker().chip();
    OptionsFile file;
    QStringList problems;
    // The options file is read only when one is named. Each of its problems is printed, prefixed
    // by the file's path.
    if (!input.options.isEmpty() && !read_options_file(input.options, option_file_keys(chip), file, problems)) {
        for (const QString &problem : problems)
            context.print(input.options + QStringLiteral(": ") + problem, true);
        return false;
    }
    ChosenVoice voice;
    if (!input.voice.isEmpty()) {
        if (!load_voice(context, input.voice))
            return false;
        voice.path = input.voice;
        // The length comes from the store the file was just loaded into.
        voice.length = voice_store.length;
    }
    // Null pointers tell choose_options that no file was given, so the dialog's defaults and
    // settings apply.
    const OptionsRefusal refusal = choose_options(context.files().user_conf(), chip,
                                                  input.options.isEmpty() ? nullptr : &file,
                                                  input.voice.isEmpty() ? nullptr : &voice, chosen);
    for (const QString &problem : refusal.problems)
        context.print((input.options.isEmpty() ? QString() : input.options + QStringLiteral(": ")) + problem, true);
    // At most one of these is printed: a file problem takes precedence over a message key.
    if (refusal.file.problem != FileProblem::none)
        print_file_problem(context, refusal.file, refusal.file_path, refusal.file_limit);
    else if (!refusal.key.isEmpty())
        context.print(context.text(refusal.key), true);
    // The result follows refusal.refused(), not whether any lines were printed above.
    return !refusal.refused();
}

bool custom_data_area(const ChipSettings &chip, const ChosenOptions &chosen)
{
    // OTP families never use the custom data area, whatever the flash options say.
    return !chip.family().otp && chosen.flash.custom_data_area;
}

namespace {

// The connection the window makes when the chip is chosen, then the program as the file
// menu loads it.
int connect_and_load(CliContext &context, const QString &hex)
{
    thread_main &worker = context.worker();
    worker.slot_connect();
    // A nonzero status from the connection ends the job before the program is loaded.
    if (const int code = context.request_exit_code())
        return code;
    worker.slot_local_files(QFileInfo(hex).absoluteFilePath(), local_file_kind(worker.chip().chip_type).type);
    return context.request_exit_code();
}

// What both jobs do first: the options, the connection and the program, then the voice
// file's record block as the dialog's OK writes it. 0 when the job may go on.
int prepare_job(CliContext &context, const JobInput &input, ChosenOptions &chosen)
{
    allocate_voice_store();
    if (!choose_job_options(context, input, chosen))
        return REFUSED;
    if (const int code = connect_and_load(context, input.hex))
        return code;
    // The voice block is encoded into voice_store.record_block only when the family has voice and
    // the options chose it, using the stored length and file name.
    if (context.worker().chip().family().voice && chosen.flash.voice)
        encode_voice_block(voice_store.length, voice_store.file_name, voice_store.record_block.data());
    return 0;
}


} // namespace

bool take_job_arguments(CliContext &context, QStringList &args, bool channels, JobInput &input)
{
    if (!take_path(context, args, "hex", input.hex) || !take_path(context, args, "options", input.options) ||
        !take_path(context, args, "voice", input.voice))
        return false;
    if (channels) {
        bool found = false;
        bool malformed = false;
        const QString text = take_option(args, QStringLiteral("channels"), &found, &malformed);
        // With no --channels the mode is 0 (all channels). An unknown text gives -1, which is
        // refused just below.
        input.channel_mode = found ? channel_mode_of(text) : 0;
        if (malformed || input.channel_mode < 0) {
            context.print(QStringLiteral("--channels takes all, 1,3 or 1"), true);
            return false;
        }
    }
    // The program check comes after the options are taken, so a malformed option is reported
    // first.
    if (input.hex.isEmpty()) {
        context.print(QStringLiteral("--hex FILE names the program"), true);
        return false;
    }
    if (!args.isEmpty()) {
        context.print(QStringLiteral("unexpected arguments: ") + args.join(QLatin1Char(' ')), true);
        return false;
    }
    return true;
}

int run_download(CliContext &context, const JobInput &input)
{
    ChosenOptions chosen;
    if (const int code = prepare_job(context, input, chosen))
        return code;
    const ChipSettings &chip = context.worker().chip();
    OfflineBuffers buffers;
    buffers.allocate();
    unsigned char *record = buffers.flash_array.data();
    // The header and options go into flash_array with the job's channel mode. User data and the
    // burn-add flag are set separately in the buffers.
    put_head_and_options(record, chip, main_image, chosen.flash, chosen.otp, input.channel_mode);
    std::copy(chosen.user_data.begin(), chosen.user_data.end(), buffers.user_data.begin());
    buffers.burn_times_add_array[0] = chosen_burn_add(chip, chosen) ? 1 : 0;
    return send_download(context, buffers, input.channel_mode, custom_data_area(chip, chosen));
}

int send_download(CliContext &context, OfflineBuffers &buffers, int channel_mode, bool custom_data_area)
{
    thread_main &worker = context.worker();
    const ChipSettings &chip = worker.chip();
    unsigned char *record = buffers.flash_array.data();
    // A refused record prints its translated key and returns 2, and nothing is sent to the
    // programmer.
    const QString refused = check_and_complete_record(record, chip, main_image, custom_data_area, RecordMarks());
    if (!refused.isEmpty()) {
        context.print(context.text(refused), true);
        return REFUSED;
    }
    context.print(context.text(QStringLiteral("OPERATION_TIPS/load_burnner")));
    const bool otp = chip.family().otp;
    // Download mode, not verify-only, with the channel mode and custom data area the record was
    // made for.
    worker.slot_set_operation_mode(OperationMode{false, channel_mode, custom_data_area});
    // OTP chips are sent null user and system data. The burn-count flag is true when the first
    // burn_times_add entry is nonzero.
    worker.slot_write_to_writor(record, otp ? nullptr : buffers.user_data.data(),
                                otp ? nullptr : buffers.system_data.data(), buffers.burn_times_add_array[0] != 0);
    return context.request_exit_code();
}

int run_verify(CliContext &context, const JobInput &input)
{
    ChosenOptions chosen;
    if (const int code = prepare_job(context, input, chosen))
        return code;
    const ChipSettings &chip = context.worker().chip();
    thread_main &worker = context.worker();
    // The reference record is built from the same options, image and channel mode as a download
    // would use. It is set before the mode and the check start.
    worker.slot_set_verify_reference(
        verify_reference_record(chip, main_image, chosen.flash, chosen.otp, input.channel_mode, RecordMarks()));
    worker.slot_set_operation_mode(OperationMode{true, input.channel_mode, custom_data_area(chip, chosen)});
    worker.slot_check_to_writor();
    return context.request_exit_code();
}

int run_job_command(CliContext &context, const QStringList &arguments, bool channels,
                    int (*job)(CliContext &, const JobInput &))
{
    QStringList args = arguments;
    JobInput input;
    // Malformed arguments return 1 and the job is never run.
    if (!take_job_arguments(context, args, channels, input))
        return 1;
    return job(context, input);
}
