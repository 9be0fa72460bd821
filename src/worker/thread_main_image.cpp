// The worker's program-image operations: loading the user's program file and forgetting
// it when the chip changes.
#include <QColor>

#include "config/chip_settings.h"
#include "config/file_messages.h"
#include "image/hex_parser.h"
#include "image/image_buffer.h"
#include "image/program_load.h"
#include "config/report_colours.h"
#include "login/login_flags.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

void thread_main::slot_local_files(QString file_path, QString file_type)
{
    RequestScope request(*this);
    if (!load_user_program(file_path, file_type, true))
        return request.fail();
    if (login_flags.config_user == 1)
        emit signal_ini_hex_open_ini();
}

void thread_main::slot_file_encryption(QString file_open_path, QString file_type)
{
    RequestScope request(*this);
    if (!load_user_program(file_open_path, file_type, false))
        return request.fail();
    emit signal_file_encryption_input_successful();
}

void thread_main::slot_change_input_file_thread(QString, QString, int)
{
    RequestScope request(*this);
    // An image was prepared for the old chip (size check, byte order, scans): it has to be
    // loaded again for the new one.
    if (main_image.length != 0 || main_image.word_count != 0) {
        main_image.state = IMAGE_FORMAT_ERROR;
        emit signal_change_input_file_thread();
    }
}

bool thread_main::load_user_program(const QString &file_path, const QString &file_type, bool check_code_size)
{
    const FileRead read = load_program_file(file_path, file_type, main_image, m_chip, check_code_size);
    return report_image_load(main_image, file_path, read);
}

bool thread_main::report_image_load(const ImageBuffer &record, const QString &file_path, const FileRead &read)
{
    const char *error_key = nullptr;
    switch (record.state) {
    case IMAGE_USABLE:
    case IMAGE_USABLE_RESERVED:
        break;
    case IMAGE_NOT_LOADED:
        error_key = "OPERATION_TIPS/files_not_open";
        break;
    case IMAGE_FORMAT_ERROR:
        error_key = "OPERATION_TIPS/files_format_err";
        break;
    case IMAGE_ADDRESS_ERROR:
        error_key = "OPERATION_TIPS/files_address_err";
        break;
    case IMAGE_EMPTY:
        error_key = "OPERATION_TIPS/files_null";
        break;
    default:
        error_key = "OPERATION_TIPS/files_input_fail";
        break;
    }
    if (error_key) {
        // The line names the file, so that a failure in a series of loads can be told apart,
        // and a problem with the file itself in its own words, with the system's reason.
        const QString failure = text(QLatin1String(error_key));
        const QString line =
            read.problem != FileProblem::none && m_texts
                ? failure + QLatin1Char(' ') + file_problem_text(*m_texts, read, file_path, HEX_FILE_LIMIT)
                : text(QStringLiteral("OPERATION_TIPS/failed_file")).arg(failure, file_path);
        emit signal_print_msg(line, report_colour(ReportKind::error));
        emit signal_input_files_msg(QString());
        return false;
    }
    const QColor black = report_colour(ReportKind::progress);
    print_key(QStringLiteral("OPERATION_TIPS/files_input_successful"), black);
    emit signal_print_msg(text(QStringLiteral("OPERATION_TIPS/address_start")) +
                              QString::asprintf("0x%05x", record.start_address),
                          black);
    emit signal_print_msg(text(QStringLiteral("OPERATION_TIPS/end_address")) +
                              QString::asprintf("0x%05x", record.end_address),
                          black);
    emit signal_print_msg(text(QStringLiteral("OPERATION_TIPS/check_number")) + QString::number(record.crc16),
                          black);
    emit signal_print_msg(file_path, report_colour(ReportKind::path));
    emit signal_input_files_msg(file_path);
    return true;
}
