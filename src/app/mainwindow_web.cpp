// Web burn files and the software update: the web-file form, the download of a fetched
// burn file with the server's settings, and the update dialog with the restart.
#include "app/mainwindow.h"

#include <QApplication>
#include <QSettings>

#include "config/chip_settings.h"
#include "config/report_colours.h"
#include "image/image_buffer.h"
#include "net/dialog_update.h"
#include "net/update_description.h"
#include "options/file_source.h"
#include "ui/prompts.h"
#include "ui_mainwindow.h"
#include "worker/thread_main.h"

void MainWindow::connect_web()
{
    // Each signal is wired once here: a request from the form goes both to the worker, which
    // fetches the file, and to slot_request_started, while the worker's success, error and
    // progress signals go back to the form.
    thread_main *w = m_worker;
    Form_web_files *form = &m_form_web_files;
    connect(this, &MainWindow::signal_web_file_init, form, &Form_web_files::init);
    connect(form, &Form_web_files::signal_web_files, w, &thread_main::slot_web_files);
    connect(form, &Form_web_files::signeal_web_hex_file, w, &thread_main::slot_hex_web_data);
    connect(form, &Form_web_files::signal_web_files, this, &MainWindow::slot_request_started);
    connect(form, &Form_web_files::signeal_web_hex_file, this, &MainWindow::slot_request_started);
    connect(form, &Form_web_files::signal_web_dialog_exit, this, &MainWindow::slot_web_dialog_close);
    connect(w, &thread_main::signal_web_msg_successful, form, &Form_web_files::slot_web_msg_successful);
    connect(w, &thread_main::signal_web_dialog_error_tip, form, &Form_web_files::slot_web_dialog_error_tip);
    connect(w, &thread_main::signal_web_file_bar, form, &Form_web_files::slot_web_file_bar);
}

void MainWindow::on_action_web_files_triggered()
{
    emit signal_connect_writer();
}

void MainWindow::slot_web_files()
{
    // The form is initialised before it is shown, so it never appears with stale fields.
    emit signal_web_file_init();
    m_form_web_files.show();
}

void MainWindow::slot_web_dialog_close()
{
    // The fields are written to the user configuration on every close, then synced so they survive
    // a crash before the next save.
    QSettings &conf = m_files.user_conf();
    const bool save = m_form_web_files.save_password();
    conf.setValue(QStringLiteral("WebSetting/version_id"), m_form_web_files.version_text());
    conf.setValue(QStringLiteral("WebSetting/burn_time"), m_form_web_files.burn_count_text());
    conf.setValue(QStringLiteral("WebSetting/user_name"), m_form_web_files.user_name());
    conf.setValue(QStringLiteral("WebSetting/savepwd"), save ? 1 : 0);
    // Without the save-password box ticked, an empty string overwrites any password stored before,
    // and savepwd is written as 0.
    conf.setValue(QStringLiteral("WebSetting/password"), save ? m_form_web_files.password() : QString());
    conf.sync();
    m_form_web_files.hide();
}

void MainWindow::slot_web_download_to_burner_clicked(bool web_temp_jiaozhun, uint web_temp_jiaozhun_address,
                                                     bool web_fre_jiaozhun, uint web_fre_jiaozhun_address,
                                                     bool web_fre_jingdu, double web_fre_jingdu_select,
                                                     bool web_jiami_burn, int burn_num)
{
    const QString web = text("OPERATION_TIPS/menu_web");
    slot_print_msg(web, report_colour(ReportKind::progress));
    ui->textEdit_files_msg->setText(web);
    // Nothing about the download state has changed yet when the program check fails, so returning
    // early needs no clean-up.
    if (!require_program())
        return;
    // The burn count was granted for this fetch: the image goes into one download only.
    main_image.state = IMAGE_NOT_LOADED;
    // The file source is saved and switched to web only for this one download, then put back after
    // download_to_burner returns.
    const char source_before = m_offline_file_type;
    m_offline_file_type = static_cast<char>(FileSource::web);
    m_channel_mode = 0;
    // m_web_download is set only while download_to_burner runs; preset_web_options and
    // finish_web_record read it during that call, and reset clears it afterwards.
    m_web_download = WebBurnSettings{web_temp_jiaozhun, web_temp_jiaozhun_address, web_fre_jiaozhun,
                                     web_fre_jiaozhun_address, web_fre_jingdu, web_fre_jingdu_select,
                                     web_jiami_burn, burn_num};
    download_to_burner();
    m_web_download.reset();
    m_offline_file_type = source_before;
}

void MainWindow::preset_web_options()
{
    // This dereferences m_web_download without a check, so it may only run inside the download
    // started by slot_web_download_to_burner_clicked. OTP chips also get the chip's FreTrim; all
    // other chips take the flash options.
    if (current_chip.family().otp)
        preset_otp_options(m_offline_write_otp.options(), *m_web_download, current_chip.FreTrim);
    else
        preset_flash_options(m_offline_write.options(), *m_web_download);
}

void MainWindow::finish_web_record(unsigned char *record)
{
    // Outside a web download this does nothing, so the record bytes stay as the local download
    // left them.
    if (m_web_download)
        put_web_record_bytes(record, *m_web_download, current_chip);
}

void MainWindow::slot_update_soft(QString version, QString Name, QString Description)
{
    // The flag is cleared first, so a later automatic check that finds no update shows no tip.
    // Only a check the user asked for reports that there is nothing new.
    const bool manual = m_manual_update_check;
    m_manual_update_check = false;
    if (!update_offered(version)) {
        if (manual)
            show_tip(text("OPERATION_TIPS/menu_updata"), text("OPERATION_TIPS/update_quera_tip"));
        return;
    }
    // The dialog lives on the stack. Qt drops its connections when it is destroyed at the end of
    // this slot, so each offer connects afresh.
    Dialog_update dialog(m_files);
    dialog.setFixedSize(dialog.size());
    thread_main *w = m_worker;
    connect(this, &MainWindow::signal_update_dialog_language_init, &dialog, &Dialog_update::slot_language_init);
    connect(this, &MainWindow::signal_update_show, &dialog, &Dialog_update::mag_show);
    connect(&dialog, &Dialog_update::signal_click_ok, this, &MainWindow::slot_update_dialog_click_ok);
    connect(w, &thread_main::signal_program_bar_start, &dialog, &Dialog_update::slot_program_bar_start);
    connect(w, &thread_main::signal_program_bar_value, &dialog, &Dialog_update::slot_program_bar_value);
    connect(w, &thread_main::signal_update_end, &dialog, &Dialog_update::slot_update_end);
    // The name is kept for slot_update_dialog_click_ok, which sends it to the worker when the user
    // accepts.
    m_update_name = Name;
    // The language is set before the description is shown, so the dialog opens with its texts
    // translated.
    emit signal_update_dialog_language_init();
    emit signal_update_show(Description);
    const int result = exec_dialog(dialog);
    // The dialog may have switched the prompts off.
    set_update_prompt(m_files.user_conf().value(QStringLiteral("MainSetting/soft_update")).toUInt() != 0);
    // The maker's policy: an offered update is not to be declined.
    if (result != QDialog::Accepted)
        quit_application();
}

void MainWindow::slot_update_dialog_click_ok()
{
    emit signal_update_software(m_update_name);
}

void MainWindow::slot_down_soft_successful(QString Name)
{
    // The new program is looked for in the program directory under the name the worker downloaded.
    const QString program = m_files.paths().program_dir + QLatin1Char('/') + Name;
    // When the new program fails to start, the error is printed and this instance keeps running,
    // so the user is not left without a program.
    if (!start_program(program)) {
        slot_print_msg(text("UPDATE_TIP/start_failed") + program, report_colour(ReportKind::error));
        return;
    }
    // Settings are synced before quitting so nothing changed in this session is lost when the
    // process ends.
    sync_settings();
    quit_application();
    QApplication::closeAllWindows();
}
