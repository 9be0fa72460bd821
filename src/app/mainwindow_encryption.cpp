// Encrypted program files: the key, writing a file for another site, and reading one
// back into a download.
#include "app/mainwindow.h"

#include <QRandomGenerator>

#include <memory>

#include "config/chip_settings.h"
#include "config/report_colours.h"
#include "packages/file_key.h"
#include "image/image_buffer.h"
#include "image/local_file_kind.h"
#include "packages/sdf_file.h"
#include "packages/whole_file.h"
#include "options/keyed_options.h"
#include "options/offline_buffers.h"
#include "ui/prompts.h"

namespace {

// True only while the option source is a file being encrypted or a decrypted one.
bool in_encryption_mode(char file_type)
{
    const FileSource source = file_source(file_type);
    return source == FileSource::encrypting || source == FileSource::decrypted;
}

} // namespace

// The in-memory key and the string stored under OFFLINE/flash_self both come from the caller;
// nothing here checks them against each other.
void MainWindow::store_key(std::uint32_t key, const QString &setting)
{
    m_key = key;
    m_files.user_conf().setValue(QStringLiteral("OFFLINE/flash_self"), setting);
}

void MainWindow::on_pushButton_key_clicked()
{
    // The random value is shaped by file_key_from_random, printed in decimal for the operator and
    // stored in its setting form.
    const std::uint32_t key = file_key_from_random(QRandomGenerator::system()->generate());
    slot_print_msg(text("OPERATION_TIPS/pwdkey") + QString::asprintf("%u", key), report_colour(ReportKind::progress));
    store_key(key, QString::number(file_key_setting(key)));
}

// Outside encryption and decryption modes the request is ignored and the key stays. Otherwise both
// the in-memory key and the stored setting become zero.
void MainWindow::slot_clear_key()
{
    if (!in_encryption_mode(m_offline_file_type))
        return;
    store_key(0, QStringLiteral("0"));
}

void MainWindow::on_action_file_encryption_triggered()
{
    // Set before the dialog, so a cancelled dialog still leaves the source as encrypting.
    m_offline_file_type = char(FileSource::encrypting);
    const LocalFileKind kind = local_file_kind(current_chip.chip_type);
    const QString path = ask_source_file(text("OPERATION_TIPS/local_file"), kind.filter);
    if (path.isEmpty())
        return;
    // Picking a file drops any imported package, so later downloads no longer take its record.
    m_package.reset();
    emit signal_file_encryption(path, kind.type);
}

// Fills the record head, lets the operator set the options, then writes an .sdf file from the
// record, the image and the key. A cancelled options dialog writes and prints nothing. An empty
// save path, an empty build or a failed write all print the same failure.
void MainWindow::slot_file_encryption_input_successful()
{
    m_offline_file_type = char(FileSource::encrypting);
    unsigned char *record = m_offline.flash_array.data();
    fill_record_head(record, current_chip, main_image);
    if (!run_offline_dialog())
        return;
    const QByteArray file = build_sdf(record, main_image, m_offline.hex_key);
    const QString path = ask_save_file(nullptr, QStringLiteral("Save File"), QString(),
                                       QStringLiteral("Settings files (*.sdf)"));
    if (path.isEmpty() || file.isEmpty() || write_whole_file(path, file) != WholeFileWrite::written) {
        slot_print_msg(text("OPERATION_TIPS/file_encry_fail"), report_colour(ReportKind::error));
        return;
    }
    slot_print_msg(text("OPERATION_TIPS/file_encry_success"), report_colour(ReportKind::progress));
}

void MainWindow::on_action_decrypt_triggered()
{
    m_offline_file_type = char(FileSource::decrypted);
    // The file type handed to the decryption is always "sdf".
    const QString path = ask_source_file(QStringLiteral("Open"), QStringLiteral("SDF Files(*.SDF *.sdf)"));
    if (path.isEmpty())
        return;
    m_package.reset();
    // The decryption gets the key held in m_key at this moment.
    emit signal_decrypt(m_key, path, QStringLiteral("sdf"));
}

void MainWindow::slot_encryption_data(unsigned char *data, QString file_path)
{
    // Takes ownership of data, which delete[] releases on return.
    const std::unique_ptr<unsigned char[]> header(data);
    slot_print_msg(text("OPERATION_TIPS/file_jiemi_succ"), report_colour(ReportKind::progress));
    slot_print_msg(file_path, report_colour(ReportKind::path));
    slot_input_files_msg(file_path);
    // The decrypted program goes to the programmer from here only, not by the download button.
    main_image.state = IMAGE_NOT_LOADED;
    m_offline_file_type = char(FileSource::decrypted);
    // The header's options go into the dialog of the chip's family, OTP or flash, so the options
    // dialog that download_to_burner opens starts from them.
    if (current_chip.family().otp)
        otp_options_from_keyed(header.get(), m_offline_write_otp.options());
    else
        flash_options_from_keyed(header.get(), current_chip.family(), m_offline_write.options());
    // Mode 0 stores all four channels, as a download from the button does.
    m_channel_mode = 0;
    download_to_burner();
}
