#pragma once

#include <QDialog>

#include "options/file_source.h"
#include "options/otp_form.h"
#include "options/otp_options.h"

class QLineEdit;
class ProgramFiles;

namespace Ui {
class Dialog_offline_write_otp;
}

// The offline options of the OTP chips: calibrations, accuracy, custom temperature, CRC
// burn and per-channel custom bytes. On OK it collects the form, has it checked
// (check_otp_form), warns of the first problem or writes the OTP record.
class Dialog_offline_write_otp : public QDialog {
    Q_OBJECT
public:
    // Texts and remembered settings come from files, for as long as the dialog lives.
    explicit Dialog_offline_write_otp(ProgramFiles &files, QWidget *parent = nullptr);
    ~Dialog_offline_write_otp() override;

    // The chip's frequency-trim setting selects the wide accuracy list.
    void set_wide_range(bool wide) { m_wide_range = wide; }
    OtpOptions &options() { return m_options; }

public slots:
    void reject() override;
    void slot_init(char file_operate_type, unsigned char *array_otp, unsigned char *burn_times_add_array,
                   uint *hex_key);

private slots:
    void on_checkBox_tempjiaozhun_clicked(bool checked);
    void on_checkBox_frejiaozhun_clicked(bool checked);
    void on_checkBox_custom_temp_set_clicked(bool checked);
    void on_checkBox_BG_stateChanged(int state);
    void on_radioButton_yes_clicked();
    void on_radioButton_no_clicked();
    void on_comboBox_jingdu_currentIndexChanged(int index);
    void on_checkBox_burn_times_clicked(bool checked);
    void on_checkBox_custom_data_burn_clicked(bool checked);
    void on_pushButton_ok_clicked();
    void on_pushButton_cancle_clicked();

private:
    QString text(const char *key) const;
    void warn(const char *key);
    void apply_texts();
    void restore_widgets();
    QList<QLineEdit *> channel_fields() const;
    OtpForm collect_form() const;

    Ui::Dialog_offline_write_otp *ui;
    ProgramFiles &m_files;
    bool m_wide_range = false;
    FileSource m_source = FileSource::local;
    unsigned char *m_array = nullptr;
    unsigned char *m_burn_times_add_array = nullptr;
    uint *m_hex_key = nullptr;
    OtpOptions m_options;
    OtpOptions m_options_at_open;
};
