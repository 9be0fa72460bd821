#pragma once

#include <QDialog>

#include <vector>

#include "config/chip_family.h"
#include "options/dialog_offline_custom_erase.h"
#include "options/dialog_offline_write_protect.h"
#include "options/file_source.h"
#include "options/flash_availability.h"
#include "options/flash_form.h"
#include "options/flash_options.h"
#include "platform/regular_file.h"

class QLineEdit;
class ProgramFiles;

namespace Ui {
class Dialog_offline_write;
}

// The offline options of the flash chip families. It shows only what the current chip
// offers (flash_availability), keeps the choices between openings, and on OK collects the
// form, has it checked (check_flash_form), warns of the first problem or writes the
// record and its side buffers.
class Dialog_offline_write : public QDialog {
    Q_OBJECT
public:
    // Texts, remembered settings and the program directory come from files, which the
    // dialog uses for as long as it lives.
    explicit Dialog_offline_write(ProgramFiles &files, QWidget *parent = nullptr);
    ~Dialog_offline_write() override;

    // The main window's channel mode, which decides the channel byte of the record.
    void set_channel_mode(int mode) { m_chip.channel_mode = mode; }
    // The remembered choices; the web burn file presets some of them before opening.
    FlashOptions &options() { return m_options; }
    QLineEdit *word_field(int word) const;

    // Cancel and Escape also forget what was changed while the dialog was open.
    void reject() override;

signals:
    void signal_write_protect_init();
    void signal_offline_custom_erase_init(char chip_type);

public slots:
    void slot_init(char chip_type, QString chip_name, char file_type, unsigned char *flash_array,
                   unsigned char *burn_times_add_array, unsigned char *user_data, unsigned char *system_data,
                   uint *hex_key);

private slots:
    void on_checkBox_temperature_calibra_clicked(bool checked);
    void on_checkBox_burn_files_clicked(bool checked);
    void on_checkBox_burn_times_clicked(bool checked);
    void on_checkBox_protect_level_clicked(bool checked);
    void on_comboBox_protect_level_write_currentIndexChanged(int index);
    void on_comboBox_protect_level_read_currentIndexChanged(int index);
    void on_checkBox_custom_data_burn_flash_clicked(bool checked);
    void on_comboBox_custom_data_burn_length_flash_currentIndexChanged(int index);
    void on_pushButton_ok_clicked();
    void on_pushButton_cancle_clicked();
    void on_pushButton_burn_files_clicked();
    void on_comboBox_erase_mode_activated(int index);
    void on_checkBox_enable_voice_operate_clicked(bool checked);
    void on_comboBox_voice_erase_type_activated(int index);
    void on_pushButton_voice_file_clicked();
    void on_comboBox_chip_jiami_currentIndexChanged(int index);
    void on_checkBox_chip_encry_clicked(bool checked);
    void on_checkBox_encrypt_burn_clicked(bool checked);

private:
    QString text(const char *key) const;
    void warn(const char *key);
    void warn_text(const QString &message);
    void warn_file_problem(const FileRead &read, const QString &path, qint64 limit);
    std::array<QString, CUSTOM_WORDS> word_texts() const;
    void show_word_texts(const std::array<QString, CUSTOM_WORDS> &texts);
    void apply_texts();
    void fill_combos();
    void reset_availability();
    void apply_availability();
    void restore_widgets();
    void enable_word_rows(int length_index);
    void enable_protection_fields();
    void enable_custom_fields();
    FlashForm collect_form() const;

    Ui::Dialog_offline_write *ui;
    Dialog_offline_write_protect m_protect;
    Dialog_offline_custom_erase m_custom_erase;
    ProgramFiles &m_files;

    FlashChip m_chip;
    ChipFamily m_family;
    FileSource m_source = FileSource::local;
    FlashAvailability m_available;
    unsigned char *m_flash_array = nullptr;
    unsigned char *m_burn_times_add_array = nullptr;
    unsigned char *m_user_data = nullptr;
    unsigned char *m_system_data = nullptr;
    uint *m_hex_key = nullptr;

    FlashOptions m_options;
    FlashOptions m_options_at_open;
    std::vector<unsigned char> m_own_user_data;
    std::vector<unsigned char> m_user_data_at_open;
    std::vector<unsigned char> m_own_system_data;
};
