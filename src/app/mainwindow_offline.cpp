// The offline options, the download and the verification: the window's option buffers,
// the dialog that fills them, and the requests that hand them to the worker.
#include "app/mainwindow.h"

#include "config/chip_settings.h"
#include "config/report_colours.h"
#include "config/texts.h"
#include "image/image_buffer.h"
#include "login/login_flags.h"
#include "config/chip_family.h"
#include "options/offline_buffers.h"
#include "options/record_assembly.h"
#include "ui/prompts.h"
#include "ui_mainwindow.h"
#include "worker/thread_main.h"

void MainWindow::allocate_offline_buffers()
{
    m_offline.allocate();
}

void MainWindow::connect_offline_dialogs()
{
    connect(this, &MainWindow::signal_init_offline_dialog, &m_offline_write, &Dialog_offline_write::slot_init);
    connect(this, &MainWindow::signal_offline_otp_init, &m_offline_write_otp, &Dialog_offline_write_otp::slot_init);
}

bool MainWindow::run_offline_dialog()
{
    unsigned char *record = m_offline.flash_array.data();
    if (current_chip.family().otp) {
        m_offline_write_otp.set_wide_range(current_chip.FreTrim);
        emit signal_offline_otp_init(m_offline_file_type, record, m_offline.burn_times_add_array.data(),
                                     &m_offline.hex_key);
        return exec_dialog(m_offline_write_otp) == QDialog::Accepted;
    }
    m_offline_write.set_channel_mode(m_channel_mode);
    emit signal_init_offline_dialog(static_cast<char>(current_chip.chip_type), current_chip.chip_name,
                                    m_offline_file_type, record, m_offline.burn_times_add_array.data(),
                                    m_offline.user_data.data(), m_offline.system_data.data(), &m_offline.hex_key);
    return exec_dialog(m_offline_write) == QDialog::Accepted;
}

RecordMarks MainWindow::record_marks() const
{
    RecordMarks marks;
    marks.handler_mode = m_handler_mode;
    marks.customer = login_flags.customer_flag == 1;
    return marks;
}

bool MainWindow::require_program()
{
    if (image_usable(main_image))
        return true;
    slot_print_msg(text("OPERATION_TIPS/files_is_null"), report_colour(ReportKind::error));
    ui->textEdit_files_msg->clear();
    return false;
}

bool MainWindow::custom_data_area()
{
    if (login_flags.config_user && m_package)
        return package_custom_data_area(*m_package);
    return !current_chip.family().otp &&
           m_offline_write.options().custom_data_area;
}

void MainWindow::hand_worker_operation_mode(bool verify_only)
{
    thread_main *w = m_worker;
    const OperationMode mode{verify_only, m_channel_mode, custom_data_area()};
    QMetaObject::invokeMethod(w, [w, mode] { w->slot_set_operation_mode(mode); });
}

// Where the options of a download come from: the options dialog of the chip's family. The
// configuration role's package (its record bytes, user data, add flag and channel mode) and
// a web burn file (the server's calibration settings preset in the dialog) come in here.
bool MainWindow::take_download_options()
{
    if (login_flags.config_user && m_package)
        return take_package_options();
    if (m_web_download)
        preset_web_options();
    return run_offline_dialog();
}

// The window's checks of a record that holds its options, and then its own bytes; a refusal
// is printed and leaves the record as it was.
bool MainWindow::complete_checked_record(unsigned char *record)
{
    const QString refused =
        check_and_complete_record(record, current_chip, main_image, custom_data_area(), record_marks());
    if (refused.isEmpty())
        return true;
    slot_print_msg(m_files.text(refused), report_colour(ReportKind::error));
    return false;
}

// Everything after the choice of the program: the record's head, its options, the
// window's checks and bytes, then the request. Shared by every way into a download.
void MainWindow::download_to_burner()
{
    unsigned char *record = m_offline.flash_array.data();
    fill_record_head(record, current_chip, main_image);
    if (!take_download_options())
        return;
    if (!complete_checked_record(record))
        return;
    slot_print_msg(text("OPERATION_TIPS/load_burnner"), report_colour(ReportKind::progress));
    slot_progress_bar(true);
    finish_web_record(record);
    hand_worker_operation_mode(false);
    m_project_sent = true;
    const bool otp = current_chip.family().otp;
    emit signal_write_to_writor(record, otp ? nullptr : m_offline.user_data.data(),
                                otp ? nullptr : m_offline.system_data.data(), m_offline.burn_times_add_array[0] != 0);
}

void MainWindow::on_pushButton_download_to_burner_clicked()
{
    if (!require_program())
        return;
    m_channel_mode = 0;
    download_to_burner();
}

void MainWindow::on_pushButton_verify_burner_clicked()
{
    if (!require_program())
        return;
    if (!m_project_sent)
        hand_worker_verify_reference();
    hand_worker_operation_mode(true);
    emit signal_verify_burner();
}

// Without a download in this run the worker has no record to compare with: it gets the
// record a download of the loaded program with the options chosen last would send.
void MainWindow::hand_worker_verify_reference()
{
    const QByteArray record = verify_reference_record(current_chip, main_image, m_offline_write.options(),
                                                      m_offline_write_otp.options(), m_channel_mode, record_marks());
    thread_main *w = m_worker;
    QMetaObject::invokeMethod(w, [w, record] { w->slot_set_verify_reference(record); });
}

void MainWindow::slot_verify_burner_clicked()
{
    hand_worker_operation_mode(true);
}
