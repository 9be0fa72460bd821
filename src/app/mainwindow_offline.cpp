// The offline options: the window's option buffers and the dialog that fills them.
#include "app/mainwindow.h"

#include "ui/prompts.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "ui_mainwindow.h"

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
    fill_record_head(record, current_chip, main_image);
    if (current_chip.family().otp) {
        m_offline_write_otp.set_wide_range(current_chip.FreTrim);
        emit signal_offline_otp_init(m_offline_file_type, record, m_offline.burn_times_add_array.data(),
                                     &m_offline.hex_key);
        return exec_dialog(m_offline_write_otp) == QDialog::Accepted;
    }
    emit signal_init_offline_dialog(static_cast<char>(current_chip.chip_type), current_chip.chip_name,
                                    m_offline_file_type, record, m_offline.burn_times_add_array.data(),
                                    m_offline.user_data.data(), m_offline.system_data.data(), &m_offline.hex_key);
    return exec_dialog(m_offline_write) == QDialog::Accepted;
}

void MainWindow::on_pushButton_download_to_burner_clicked()
{
    if (main_image.state != IMAGE_USABLE && main_image.state != IMAGE_USABLE_RESERVED) {
        slot_print_msg(text("OPERATION_TIPS/files_is_null"), Qt::red);
        ui->textEdit_files_msg->clear();
        return;
    }
    run_offline_dialog();
}
