#pragma once

#include <QColor>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "config/chip_settings.h"
#include "config/texts.h"
#include "link/programmer_link.h"
#include "net/update_description.h"
#include "net/version_reply.h"
#include "options/download_record.h"
#include "options/header_fields.h"
#include "options/record_bytes.h"
#include "options/report_line.h"
#include "worker/operation_mode.h"
#include "worker/request_outcome.h"
#include "platform/regular_file.h"

class HttpFetch;
class QIODevice;
class QNetworkAccessManager;
class QSettings;
class RequestScope;
struct ImageBuffer;

// The worker: runs every programmer, file and network operation in its own thread,
// one at a time in the order of the window's signals, and reports through signals.
class thread_main : public QObject {
    Q_OBJECT
public:
    explicit thread_main(QObject *parent = nullptr);
    ~thread_main() override;

    // The worker's own view of the current language file and the per-user paths.
    QString conf_path() const { return m_conf_path; }
    QString temp_dir() const { return m_temp_dir; }
    bool english() const { return m_english; }
    // Text of a "GROUP/name" key in the current language.
    QString text(const QString &key) const;
    // The worker's own copy of the chosen chip's settings.
    const ChipSettings &chip() const { return m_chip; }
    // What the last connection learnt about the programmer.
    const ProgrammerState &programmer_state() const { return m_link.state(); }
    // How often a connection started the firmware update because the programmer's
    // firmware did not suit the chip family.
    int family_firmware_starts() const { return m_family_firmware_starts; }
    // How the next download or verification runs.
    const OperationMode &operation_mode() const { return m_mode; }
    // How the last finished request ended; for a caller on the worker's own thread (the
    // command line). Other threads take it from signal_request_finished.
    RequestOutcome last_request_outcome() const { return m_last_outcome; }
    // Held by a web-file request: a connection made meanwhile starts no firmware update.
    void set_web_request_busy(bool busy) { m_web_request_busy = busy; }
    // How long a web request may receive nothing before it ends with the time-out text.
    void set_transfer_timeout(int ms) { m_transfer_timeout_ms = ms; }
    // The folder the program's own files lie in: the program's folder, or another one in a
    // test that needs it read-only.
    void set_program_dir(const QString &dir) { m_program_dir = dir; }
    // The firmware folder (and the chips' calibration firmware in it); by default "Firmware"
    // beside the program.
    void set_firmware_dir(const QString &dir) { m_firmware_dir = dir; }
    QString firmware_dir() const;

signals:
    void signal_print_msg(QString msg, QColor color);
    void signal_print_msg(QString msg);
    // The message key of the line that follows, for reports that name keys (ombrel-cli --json).
    void signal_print_key(QString key);
    void signal_web_files();
    void signal_web_dialog_ok();
    void signal_web_msg_successful(QString driver_chip_Code);
    void signal_web_dialog_error_tip(QString str);
    void signal_verify_burner_clicked();
    void signal_input_files_msg(QString msg);
    void signal_byte_or_word(bool color, QString str);
    void signal_byte_or_word_out(bool color, QString str);
    void signal_view_buff_progressBar_display();
    void signal_view_buff_progressBar_valueChanged(int value);
    // The end of a buffer-view dump.
    void signal_view_buff_progressBar_hide();
    void signal_file_encryption_input_successful();
    void signal_encryption_data(unsigned char *data, QString file_path);
    void signal_web_files_write(bool web_temp_jiaozhun, uint web_temp_jiaozhun_address, bool web_fre_jiaozhun,
                                uint web_fre_jiaozhun_address, bool web_fre_jingdu, double web_fre_jingdu_select,
                                bool web_jiami_burn, int burn_num);
    void signal_update_msg_data(QString msg);
    void signal_update_soft(QString version, QString Name, QString Description);
    void signal_down_soft_successful(QString Name);
    void signal_program_bar_start(bool flag);
    void signal_program_bar_value(int value);
    void signal_update_end();
    void signal_progress_main_start();
    void signal_progress_main_set_value(int value);
    void signal_change_input_file_thread();
    void signal_clear_key();
    void signal_progress_bar_flag(bool flag);
    void signal_progress_bar_flag_notimer(bool flag);
    void signal_progress_bar_value(int value);
    void signal_web_file_bar(int flag);
    void signal_web_file_chip_nane(QString chip_name);
    void signal_firmware_update_tip();
    void signal_control_enable(bool flag);
    void signal_ini_hex_open_ini();
    // Emitted once when a request from the window has been handled completely, including
    // what it started by itself (a verification after a download), with how it ended: the
    // window keeps the controls that start or change work disabled until then.
    void signal_request_finished(RequestOutcome outcome);

public slots:
    // Given at start-up and on every language switch. The worker opens its own texts
    // object on the file, so the window can replace its own without a race.
    void slot_set_language(std::shared_ptr<const Texts> texts, QString conf_path, QString temp_dir, bool english);
    // The chip chosen in the window, copied before each request that needs it, so that the
    // window may choose another chip while an operation runs on this one.
    void slot_set_chip(ChipSettings chip);
    // Sent by the window before each download and verification.
    void slot_set_operation_mode(OperationMode mode);
    // The record a verification compares with when no download of this run sent one: the
    // window's (or the command line's) record up to its own bytes; the worker adds its own.
    void slot_set_verify_reference(QByteArray record);
    // Set by the window before it asks for a firmware update.
    void slot_set_firmware_update_needed(bool needed);

    void slot_connect();
    void slot_connect_writer();
    void slot_local_files(QString file_path, QString file_type);
    void slot_firmware_update();
    void slot_write_to_writor(unsigned char *array, unsigned char *user_data, unsigned char *system_data,
                              bool burn_times_add);
    void slot_check_to_writor();
    void slot_fir_version(unsigned char *data);
    void slot_clear_fir_version();
    void slot_clear_writer();
    void slot_file_encryption(QString file_open_path, QString file_type);
    void slot_decrypt(uint keydata, QString file_open_path, QString file_type);
    void slot_view_update();
    void slot_update_software(QString name);
    void slot_view_custom_data();
    void slot_change_input_file_thread(QString file_path, QString file_type, int chip_type);
    void slot_shifang();
    void slot_web_files(int version_id, int write_number, QString usr_name, QString password);
    void slot_hex_web_data(int version_id, int write_number, QString usr_name, QString password,
                           QString driver_chip_Code);
    void slot_buff_view_byte_or_word(int chip_type, int flag, bool *color_buff, unsigned char *data_in,
                                     unsigned char *data_recv);
    void slot_operate(bool check_null, bool all_erase, bool burn, bool verification, bool protect);
    void slot_download_update_ini_msg_finish();

private:
    friend class RequestScope;
    void print_key(const QString &key, const QColor &colour);
    void print_value(const QString &key, const QString &value, const QColor &colour);

    // Program image: loading the user's program file and reporting the outcome.
    bool load_user_program(const QString &file_path, const QString &file_type, bool check_code_size);
    bool report_image_load(const ImageBuffer &record, const QString &file_path, const FileRead &read);

    // Download, verification and voice data (thread_main_download.cpp, _verify.cpp,
    // _voice.cpp). Each step that fails prints its one key and returns false.
    void begin_long_operation();
    void end_long_operation();
    bool fail_with(const char *key);
    void print_report(const ReportLines &lines);
    bool download_project(unsigned char *record, const unsigned char *user_data);
    bool load_temp_firmware(unsigned char *record, std::uint32_t &length);
    bool open_with_counters(StoredCounters *counters);
    bool open_storage_transfer(const unsigned char *record);
    bool send_temp_firmware(const unsigned char *record, std::uint32_t length);
    bool run_verification();
    bool open_channel_read(const unsigned char *record, const HeaderFields &fields, int channel);
    bool end_channel_read();
    void clear_read_back();
    bool read_back_program(std::size_t start, std::size_t length);
    bool verify_channel(int channel, std::array<bool, 4> &differs);
    bool project_has_voice() const;
    // The voice download's header: the record's head with the voice file's own fields.
    void finish_voice_header();
    bool download_voice();
    bool send_voice();
    bool check_stored_voice();
    bool check_stored_voice_channel(int channel, std::array<bool, 4> &differs);

    // Connection handshake.
    void print_status_report(const unsigned char (&record)[16]);
    void run_firmware_checks(unsigned char kind_byte);
    void start_family_firmware_if_unsuited(unsigned char kind_byte);

    // Web services: one request in flight at a time (thread_main_web.cpp for the burn
    // files, thread_main_update.cpp for the software update).
    QNetworkAccessManager &network();
    HttpFetch *start_fetch(const QString &url, qint64 max_bytes, QIODevice *sink = nullptr,
                           QCryptographicHash *hash = nullptr);
    HttpFetch *take_fetch();
    bool fetch_pending() const;
    QString fetch_error_text(const HttpFetch &fetch) const;
    QString web_setting(const char *key) const;
    QString literal(const char *chinese, const char *english) const;
    void end_web_request(RequestScope &request, const QString &tip);
    // Starts a request of the burn-file service at the address url_for makes of the
    // setting, its end going to handler; false, with the request ended, when the setting
    // is missing or makes no address.
    bool start_web_files_request(RequestScope &request, const std::function<QString(const QString &)> &url_for,
                                 qint64 max_bytes, void (thread_main::*handler)());
    void on_version_reply();
    void on_burn_file_reply();
    bool adopt_web_image(const ImageBuffer &loaded);
    void web_firmware_check();
    int next_update_counter();
    void end_update_download(RequestScope &request, const QString &tip, RequestOutcome outcome);
    void on_update_program_reply();

    // The line of a file that could not be taken: the failure's key, then the file's problem.
    QString failed_file_line(const char *failure_key, const FileRead &read, const QString &path) const;

    // Firmware update and maintenance (thread_main_firmware.cpp, _maintenance.cpp).
    bool load_firmware_file(const QString &name, ImageBuffer &image, const char *fail_key);
    bool send_family_firmware(const ImageBuffer &image, bool update_mode);
    bool switch_over(unsigned char firmware_kind);
    bool send_main_firmware();
    bool send_hardware_version(unsigned char high, unsigned char low);
    bool read_custom_data();

    std::shared_ptr<const Texts> m_texts;
    QString m_conf_path;
    QString m_temp_dir;
    bool m_english = false;
    ChipSettings m_chip;
    // What the last download sent: the record the verification compares with, the header
    // of its voice data, and whether the burn counts were added.
    std::array<unsigned char, RECORD_SIZE> m_sent_record{};
    std::array<unsigned char, RECORD_SIZE> m_voice_header{};
    bool m_burn_times_add = false;
    OperationMode m_mode;
    ProgrammerLink m_link;
    // True while a web-file request is running; the connection then starts no firmware update.
    bool m_web_request_busy = false;
    QString m_program_dir;
    QString m_firmware_dir;
    int m_family_firmware_starts = 0;
    // Web services.
    QNetworkAccessManager *m_network = nullptr;
    QPointer<HttpFetch> m_fetch;
    int m_transfer_timeout_ms = 30000;
    // Appended to each request so that no cache answers: one counter per burn-file request
    // kind from 0, and one for the update's requests from a time-seeded start.
    int m_version_counter = 0;
    int m_burn_file_counter = 0;
    std::optional<int> m_update_counter;
    // The last version reply that named a chip, waiting for its burn file.
    std::optional<VersionReply> m_web_version;
    int m_web_burn_count = 0;
    // The last update description, and the program file being downloaded.
    std::optional<UpdateDescription> m_update_offer;
    QString m_update_name;
    std::unique_ptr<QSaveFile> m_update_file;
    std::unique_ptr<QCryptographicHash> m_update_hash;
    // Depth of the request slots running now; the outermost one reports the end.
    int m_request_depth = 0;
    // Set by RequestScope::continue_later: the outermost scope leaves the report to a reply.
    bool m_request_continues = false;
    RequestOutcome m_outcome = RequestOutcome::succeeded;
    RequestOutcome m_last_outcome = RequestOutcome::succeeded;
};
