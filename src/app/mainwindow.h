#pragma once

#include <QDir>
#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>

#include "app/dialog_interface_description.h"
#include "config/program_files.h"
#include "net/form_web_files.h"
#include "image/form_buff_view.h"
#include "packages/package_file.h"
#include "options/dialog_offline_write.h"
#include "options/dialog_offline_write_otp.h"
#include "options/offline_buffers.h"
#include "options/record_assembly.h"
#include "options/web_options.h"

class QScrollBar;
class QSettings;
class QThread;
class MyEventFilter;
class thread_main;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    thread_main *worker() const { return m_worker; }
    QThread *worker_thread() const { return m_worker_thread; }
    ProgramFiles &files() { return m_files; }
    const UserPaths &paths() const { return m_files.paths(); }
    QSettings *chip_catalogue() const { return &m_files.catalogue(); }
    QSettings *user_conf() const { return &m_files.user_conf(); }
    QSettings *program_conf() const { return &m_files.program_conf(); }
    const Texts *texts() const { return m_files.texts().get(); }
    bool handler_mode() const { return m_handler_mode; }
    bool update_prompt() const { return m_update_prompt; }
    bool manual_update_check() const { return m_manual_update_check; }
    int progress_counter() const { return m_progress_counter; }
    // Requests sent to the worker whose end it has not reported yet.
    int requests_pending() const { return m_requests_pending; }
    // Writes every settings object to disk; called before the process ends itself.
    void sync_settings();

    // Offline options: the buffers handed to the option dialogs and the worker.
    const OfflineBuffers &offline_buffers() const { return m_offline; }

signals:
    void signal_connect();
    void signal_local_files(QString file_path, QString file_type);
    void signal_connect_writer();
    void signal_init();
    void signal_firmware_update();
    void signal_write_to_writor(unsigned char *array, unsigned char *user_data, unsigned char *system_data,
                                bool burn_times_add);
    void signal_check_to_writor(unsigned char *array, unsigned char *array_sent, uint OffDataAddrSave);
    void signal_verify_burner();
    void signal_init_offline_dialog(char chip_type, QString chip_name, char file_type, unsigned char *flash_array,
                                    unsigned char *burn_times_add_array, unsigned char *user_data,
                                    unsigned char *system_data, uint *hex_key);
    void signal_fir_version(unsigned char *data);
    void signal_clear_fir_version();
    void signal_clear_writer();
    void signal_file_encryption(QString file_open_path, QString file_type);
    void signal_decrypt(uint keydata, QString file_open_path, QString file_type);
    void signal_view_update();
    void signal_update_show(QString msg);
    void signal_update_software(QString name);
    void signal_update_dialog_language_init();
    void signal_view_custom_data();
    void signal_offline_otp_init(char file_operate_type, unsigned char *array, unsigned char *burn_times_add_array,
                                 uint *hex_key);
    void signal_change_input_file(QString file_path, QString file_type, int chip_type);
    void signal_shifang();
    void signal_about();
    void signal_web_file_init();
    void signal_tip_str(QString str);
    void signal_ini_hex_init(int m_chip_type, QDir m_current_exe_path, QString m_file_open_path_last,
                             QString m_file_open_Qdir_last);

public slots:
    void slot_init();
    void slot_print_msg(QString msg, QColor color);
    void slot_print_msg(QString msg);
    void slot_input_files_msg(QString msg);
    void slot_progress_bar_start();
    void slot_progress_bar_set_value(int value);
    void slot_progress_bar(bool flag);
    void slot_progress_bar_notimer(bool flag);
    void slot_progress_bar_value(int value);
    void slot_progress_bar_timer();
    void slot_control_enable(bool flag);
    void slot_web_file_chip_nane(QString chip_name);
    void slot_web_files();
    void slot_web_dialog_close();
    void slot_verify_burner_clicked();
    void slot_file_encryption_input_successful();
    void slot_encryption_data(unsigned char *data, QString file_path);
    void slot_web_download_to_burner_clicked(bool web_temp_jiaozhun, uint web_temp_jiaozhun_address,
                                             bool web_fre_jiaozhun, uint web_fre_jiaozhun_address,
                                             bool web_fre_jingdu, double web_fre_jingdu_select, bool web_jiami_burn,
                                             int burn_num);
    void slot_update_msg_data(QString msg);
    void slot_update_soft(QString version, QString Name, QString Description);
    void slot_down_soft_successful(QString Name);
    void slot_change_input_file();
    void slot_clear_key();
    void slot_firmware_update_tip();
    void slot_update_dialog_click_ok();
    // Configuration packages: the loaded program goes into a package (mainwindow_package.cpp).
    void slot_ini_hex_open_ini();

private slots:
    void on_comboBox_chip_currentIndexChanged(const QString &name);
    void on_action_chinese_triggered();
    void on_action_english_triggered();
    void on_action_no_tip_triggered();
    void on_action_tip_update_triggered();
    void on_actionV824_triggered();
    void on_action_normal_mode_triggered();
    void on_action_connect_triggered();
    void on_action_auto_connect_triggered();
    void on_actionv4_1_triggered();
    void on_action_clear_version_triggered();
    void on_action_fam_update_triggered();
    void on_action_reset_triggered();
    void on_action_help_triggered();
    void on_action_about_triggered();
    void on_action_view_update_triggered();
    void on_action_clear_writer_triggered();
    void on_pushButton_about_clicked();
    void on_pushButton_view_custom_data_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_exit_clicked();
    void on_pushButton_download_to_burner_clicked();
    void on_pushButton_verify_burner_clicked();
    // Program image: opening a local program file.
    void on_action_local_files_triggered();
    // Web burn files (mainwindow_web.cpp).
    void on_action_web_files_triggered();
    // Configuration packages, encrypted program files and the buffer view
    // (mainwindow_package.cpp, mainwindow_encryption.cpp, mainwindow_buff_view.cpp).
    void on_action_confige_file_triggered();
    void on_action_file_encryption_triggered();
    void on_action_decrypt_triggered();
    void on_pushButton_key_clicked();
    void on_pushButton_view_buffer_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void apply_window_texts();
    void fit_buttons_to_both_languages();
    // Offers to restore the shipped chip catalogue when the per-user one is damaged.
    void check_catalogue();
    void show_handler_mode_marks(QAction *chosen, QAction *other);
    void switch_language(bool english);
    void hand_worker_language();
    void hand_worker_chip();
    // The controls that start or change work are enabled only while the worker allows it
    // and no request of the window is still being handled.
    void apply_control_state();
    void slot_request_started();
    void slot_request_finished();
    void set_update_prompt(bool on);
    void show_chip_description();
    void show_about_box();
    void connect_worker();
    QString text(const char *key) const;
    // Offline options (mainwindow_offline.cpp).
    void allocate_offline_buffers();
    void connect_offline_dialogs();
    bool run_offline_dialog();
    // Download and verification (mainwindow_offline.cpp).
    bool require_program();
    void download_to_burner();
    bool take_download_options();
    bool custom_data_area();
    void hand_worker_operation_mode(bool verify_only);
    void hand_worker_verify_reference();
    RecordMarks record_marks() const;
    bool complete_checked_record(unsigned char *record);
    // Web burn files and the software update (mainwindow_web.cpp).
    void connect_web();
    void preset_web_options();
    void finish_web_record(unsigned char *record);
    // The open-file dialog of a program, package or encrypted file: the chosen file and its
    // directory are remembered; a cancelled dialog leaves no program usable (empty result).
    QString ask_source_file(const QString &caption, const QString &filter);
    // Configuration packages (mainwindow_package.cpp).
    void import_package();
    bool take_package_options();
    void write_package(const QByteArray &bytes);
    // Makes the chip current without what an operator's choice starts (a connection, the
    // loaded image given up): an imported package names its chip.
    bool select_chip_quietly(const QString &name);
    // Encrypted program files (mainwindow_encryption.cpp).
    void store_key(std::uint32_t key, const QString &setting);
    // Buffer view (mainwindow_buff_view.cpp).
    void connect_buff_view();

    Ui::MainWindow *ui;
    // Declared before the dialogs, which are handed it at construction.
    ProgramFiles m_files;
    thread_main *m_worker = nullptr;
    QThread *m_worker_thread = nullptr;
    QScrollBar *m_output_scroll = nullptr;
    MyEventFilter *m_event_filter = nullptr;
    bool m_auto_connect = false;
    bool m_update_prompt = false;
    bool m_manual_update_check = false;
    bool m_restoring = true;
    bool m_handler_mode = false;
    QTimer m_progress_timer;
    int m_progress_counter = 0;
    int m_requests_pending = 0;
    bool m_worker_allows_controls = true;
    Dialog_interface_description m_interface_description;
    QString m_file_path;
    QString m_file_type;
    // Program image: directory of the last program file opened; empty until the first.
    QString m_file_open_Qdir_last;
    // Read by the worker after the window has sent it; lives as long as the window.
    unsigned char m_fir_version_data[2] = {0x01, 0x91};
    // Key of the encrypted program files that a decryption uses; kept in the settings.
    uint m_key = 0;
    // Offline options.
    OfflineBuffers m_offline;
    Dialog_offline_write m_offline_write;
    Dialog_offline_write_otp m_offline_write_otp;
    // The source mode handed to the option dialogs: 0 local file or package, 1 web burn
    // file, 2 file being encrypted, 3 decrypted file, 0xFF already downloaded or packaged.
    char m_offline_file_type = 0;
    // Channels a download stores and a verification covers: 0 all four, 2 the first and
    // third, any other the first. A download sets 0, a configuration package its own.
    int m_channel_mode = 0;
    // A download was sent in this run: the worker verifies against what it sent.
    bool m_project_sent = false;
    // Web burn files: the form, and the server's settings while their download is prepared.
    Form_web_files m_form_web_files;
    std::optional<WebBurnSettings> m_web_download;
    // The program file the update dialog offers.
    QString m_update_name;
    // Configuration packages: the program file and the package file of the generator, and
    // the imported package, whose record a download sends in place of the options dialog's.
    QString m_ini_hex_path;
    QString m_ini_out_path;
    std::optional<Package> m_package;
    // Buffer view, built once with the window.
    Form_buff_view m_buff_view;
};
