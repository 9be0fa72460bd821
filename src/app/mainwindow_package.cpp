// Configuration packages: the generator of the configuration role, the import through
// that role's local-file action, and the download of an imported package.
#include "app/mainwindow.h"

#include <QFileInfo>

#include "config/chip_settings.h"
#include "config/report_colours.h"
#include "packages/dialog_ini_hex.h"
#include "image/image_buffer.h"
#include "packages/package_record.h"
#include "packages/whole_file.h"
#include "login/login_flags.h"
#include "options/offline_buffers.h"
#include "options/record_assembly.h"
#include "options/voice_store.h"
#include "ui/prompts.h"
#include "ui_mainwindow.h"

// Runs the generator dialog for the current chip. On acceptance, its program file becomes the
// current file and is sent for loading, and its output path is kept for write_package.
void MainWindow::on_action_confige_file_triggered()
{
    // The dialog lives on the stack, so Qt removes the connection to it when this call returns.
    Dialog_INI_HEX dialog;
    dialog.setFixedSize(dialog.size());
    connect(this, &MainWindow::signal_ini_hex_init, &dialog, &Dialog_INI_HEX::slot_init);
    emit signal_ini_hex_init(current_chip.chip_type, QDir(m_files.paths().program_dir), m_file_path,
                             m_file_open_Qdir_last);
    if (exec_dialog(dialog) != QDialog::Accepted)
        return;
    m_offline_file_type = char(FileSource::local);
    m_ini_hex_path = dialog.hex_path();
    m_ini_out_path = dialog.output_path();
    m_file_open_Qdir_last = dialog.last_directory();
    m_file_path = m_ini_hex_path;
    m_file_type = QFileInfo(m_ini_hex_path).suffix();
    // The program loaded next replaces the imported one.
    m_package.reset();
    emit signal_local_files(m_ini_hex_path, dialog.hex_type());
}

// Builds a package from the loaded program. The channel mode is reset to 0 before the options
// dialog. A cancelled dialog or a refused record writes nothing and leaves the image as it is.
void MainWindow::slot_ini_hex_open_ini()
{
    if (!require_program())
        return;
    unsigned char *record = m_offline.flash_array.data();
    fill_record_head(record, current_chip, main_image);
    m_channel_mode = 0;
    if (!run_offline_dialog())
        return;
    if (!complete_checked_record(record))
        return;
    // The package takes the record, the first add-flag byte, the channel mode, the user data and
    // the voice store.
    write_package(package_for_record(record, current_chip, main_image, m_offline.burn_times_add_array[0],
                                     m_channel_mode, m_offline.user_data.data(), voice_store));
    // The program went into the package; it has to be loaded again before any other use.
    main_image.state = IMAGE_EMPTY;
}

// Empty bytes count as not written, and the file is left untouched. Success prints the path. Both
// failures show a warning, which includes the output path only when the file could not be created.
void MainWindow::write_package(const QByteArray &bytes)
{
    const QString title = text("OPERATION_TIPS/log_name");
    switch (bytes.isEmpty() ? WholeFileWrite::not_written : write_whole_file(m_ini_out_path, bytes)) {
    case WholeFileWrite::written:
        slot_print_msg(text("OPERATION_TIPS/package_written"), report_colour(ReportKind::progress));
        slot_print_msg(m_ini_out_path, report_colour(ReportKind::path));
        break;
    case WholeFileWrite::not_created:
        show_message(QMessageBox::Warning, title, m_ini_out_path + package_not_created_text(), QMessageBox::Ok,
                     this);
        break;
    case WholeFileWrite::not_written:
        show_message(QMessageBox::Warning, title, package_not_written_text(), QMessageBox::Ok, this);
        break;
    }
}

void MainWindow::import_package()
{
    // Opens only files with the varnel extension, in either case.
    const QString path =
        ask_source_file(text("OPERATION_TIPS/local_file"), QStringLiteral("Varnel文件(*.varnel *.VARNEL);"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (!load_package_file(path, bytes)) {
        show_message(QMessageBox::Warning, text("OPERATION_TIPS/log_name"),
                     path + package_not_opened_text(), QMessageBox::Ok, this);
        return;
    }
    const QFileInfo info(path);
    Package package;
    // read_package looks chips up through the chip catalogue. A refusal prints its text and keeps
    // the previous package.
    const QString refused =
        read_package(bytes, [this](const QString &name, ChipSettings &chip) { return m_files.load_chip(name, chip); },
                     package);
    if (!refused.isEmpty()) {
        slot_print_msg(m_files.text(refused), report_colour(ReportKind::error));
        return;
    }
    // Without an image buffer, or when the package's chip cannot be selected, the import stops
    // silently and the previous package stays.
    if (!main_image.data || !select_chip_quietly(package.chip.chip_name))
        return;

    // From here, the package's program replaces the main image and its voice data goes into the
    // voice store.
    m_offline_file_type = char(FileSource::local);
    install_package_program(package, main_image);
    install_package_voice(package, info.fileName(), voice_store);

    for (const QString &line : imported_package_summary(package, info.fileName()))
        slot_print_msg(line, report_colour(ReportKind::progress));
    slot_input_files_msg(path);
    // Stored last, so m_package is only set for a package that was fully installed.
    m_package = std::move(package);
}

// Needs m_package set, which take_download_options checks first. The package's record, user data
// and add flag take the dialog's place, its channel mode is adopted, and it never refuses.
bool MainWindow::take_package_options()
{
    put_package_options(*m_package, m_offline.flash_array.data(), m_offline.user_data.data(),
                        m_offline.burn_times_add_array.data());
    m_channel_mode = m_package->channel_mode;
    return true;
}
