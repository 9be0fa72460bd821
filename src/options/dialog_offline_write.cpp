/*
 * Flash chip's offline options dialog. slot_init receives the chip, the file type and the caller's
 * record buffers. It picks the family and what the file's source allows, resets the form while
 * signals are blocked, loads the options and settings, and fills the widgets from m_options.
 * Handlers keep m_options up to date for choices that open sub-dialogs (write-protect level 2,
 * custom erase) and switch dependent fields on or off. OK collects every widget into a FlashForm
 * and checks it with check_flash_form; only on success does it fill the caller's buffers, write
 * the voice block, save the settings and accept. Cancel restores the options and user data held at
 * opening.
 */
#include "options/dialog_offline_write.h"

#include "ui/field_width.h"
#include "ui/prompts.h"
#include "ui/screen_fit.h"
#include "config/file_messages.h"
#include "config/program_files.h"
#include "options/flash_record.h"
#include "options/offline_settings.h"
#include "options/protect_mask.h"
#include "options/record_bytes.h"
#include "options/sector_list.h"
#include "options/user_data_file.h"
#include "options/voice_store.h"
#include "ui_dialog_offline_write.h"

#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The widgets of the form itself, without the helpers Qt creates inside combo boxes
// and scroll areas (popups, viewports, scroll bars).
QList<QWidget *> form_widgets(const QWidget *dialog)
{
    // Only widgets whose object names start with one of these prefixes are collected; break moves
    // on to the next widget after the first match.
    static const char *const prefixes[] = {"checkBox_", "lineEdit_", "comboBox_", "pushButton_",
                                           "radioButton_", "groupBox", "label", "textBrowser_"};
    QList<QWidget *> widgets;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        for (const char *prefix : prefixes)
            if (w->objectName().startsWith(QLatin1String(prefix))) {
                widgets << w;
                break;
            }
    }
    return widgets;
}

// Fixes a sub-dialog at its size, grown where the texts of the language just set need more.
void fix_size_to_contents(QDialog &dialog)
{
    // Clearing the minimum and maximum first lets setFixedSize go past an earlier fixed size. The
    // dialog keeps its current geometry unless the size hint is larger in either direction.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.setFixedSize(dialog.geometry().size().expandedTo(dialog.sizeHint()));
}

QString hex_text(std::uint32_t v, int width)
{
    // Zero-padded lowercase hex without a prefix: v = 0x1A with width 4 gives "001a". A value
    // wider than width is not cut.
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0'));
}

} // namespace

// The two sub-dialogs are members that live as long as this dialog. The buffers of USER_DATA_SIZE
// bytes of 0xFF and SYSTEM_DATA_SIZE zeros hold this dialog's own data until OK copies them out.
Dialog_offline_write::Dialog_offline_write(ProgramFiles &files, QWidget *parent)
    : QDialog(parent), ui(new Ui::Dialog_offline_write), m_protect(files), m_custom_erase(files), m_files(files),
      m_own_user_data(USER_DATA_SIZE, 0xFF),
      m_own_system_data(SYSTEM_DATA_SIZE, 0)
{
    ui->setupUi(this);
    // The record holds counts up to 65535: all five digits stay in view.
    fit_line_edit_to(ui->lineEdit_burn_times, QStringLiteral("65535"));
    // The sub-dialogs are set up through these signals; connected in the same thread, emit runs
    // their slot_init before the following line.
    connect(this, &Dialog_offline_write::signal_write_protect_init, &m_protect,
            &Dialog_offline_write_protect::slot_init);
    connect(this, &Dialog_offline_write::signal_offline_custom_erase_init, &m_custom_erase,
            &Dialog_offline_custom_erase::slot_init);
    // Removes the context-help button from the title bars of both sub-dialogs.
    for (QDialog *sub : std::initializer_list<QDialog *>{&m_protect, &m_custom_erase})
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

Dialog_offline_write::~Dialog_offline_write()
{
    delete ui;
}

QString Dialog_offline_write::text(const char *key) const
{
    return m_files.text(QLatin1String(key));
}

void Dialog_offline_write::warn(const char *key)
{
    warn_text(text(key));
}

void Dialog_offline_write::warn_text(const QString &message)
{
    show_message(QMessageBox::Warning, text("OFFLINEWRITERDIALOG/msg_title"), message, QMessageBox::Ok, this);
}

// The message is the dialog's text for the key, a newline, then file_problem_text for the read,
// path and limit. too_large picks the size message; any other problem picks the open-failure
// message.
void Dialog_offline_write::warn_file_problem(const FileRead &read, const QString &path, qint64 limit)
{
    // The dialog's own message first, then the file's problem in its own words.
    const char *key =
        read.problem == FileProblem::too_large ? "MESSAGEBOX/file_size_over" : "MESSAGEBOX/file_open_fail";
    warn_text(text(key) + QLatin1Char('\n') + file_problem_text(*m_files.texts(), read, path, limit));
}

// Word fields are found by the name lineEdit_dataN_flash, with N from 1 to CUSTOM_WORDS.
QLineEdit *Dialog_offline_write::word_field(int word) const
{
    return findChild<QLineEdit *>(QStringLiteral("lineEdit_data%1_flash").arg(word));
}

// Any of the buffer pointers may be null; OK writes to each one only when it is set. The pointers
// are kept for OK, so the caller's buffers must outlive the dialog's use.
void Dialog_offline_write::slot_init(char chip_type, QString chip_name, char file_type, unsigned char *flash_array,
                                     unsigned char *burn_times_add_array, unsigned char *user_data,
                                     unsigned char *system_data, uint *hex_key)
{
    // A chip counts as another only after an earlier chip was set (chip_type not zero) and its
    // type or name has changed.
    const bool another_chip =
        m_chip.chip_type != 0 && (m_chip.chip_type != chip_type || m_chip.chip_name != chip_name);
    m_chip.chip_type = chip_type;
    m_chip.chip_name = chip_name;
    m_family = chip_family(chip_type, chip_name);
    m_source = file_source(file_type);
    m_available = flash_availability(m_family, m_source);
    m_flash_array = flash_array;
    m_burn_times_add_array = burn_times_add_array;
    m_user_data = user_data;
    m_system_data = system_data;
    m_hex_key = hex_key;

    // Filling combos and restoring values must not run the handlers that open
    // sub-dialogs or show warnings.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // Each blocker silences one form widget until slot_init returns, when the vector is destroyed
    // and every widget's signals come back.
    for (QWidget *w : form_widgets(this))
        blockers.push_back(std::make_unique<QSignalBlocker>(w));

    // Everything is shown and enabled first, so apply_availability starts from the same state each
    // time, even after a chip that hid or greyed groups. The caller's user data and the voice
    // store are cleared for each opening.
    reset_availability();
    if (m_user_data)
        std::memset(m_user_data, 0xFF, USER_DATA_SIZE);
    ui->lineEdit_voice_file->clear();
    voice_store.length = 0;
    voice_store.file_name.clear();
    apply_texts();
    fill_combos();
    ui->label_hard_reset->setText(QStringLiteral("TIP:操作硬件复位关闭前,请先将芯片P45引脚接高电平"));
    ui->label_P_or_D_Tip->setText(QString::fromUtf8(m_family.address_tip));

    // A local file starts from fresh defaults every time, with the family's temperature address.
    // Other sources keep the previous m_options, and restart_for_chip resets them only when the
    // chip changed.
    if (m_source == FileSource::local) {
        m_options = FlashOptions();
        std::fill(m_own_user_data.begin(), m_own_user_data.end(), 0xFF);
        std::fill(m_own_system_data.begin(), m_own_system_data.end(), 0);
        // The family's default address; any other opening keeps the previous choice.
        m_options.temp_address = flash_temp_default(m_files.user_conf(), m_family, m_options.temp_address);
    } else if (another_chip) {
        restart_for_chip(m_options, m_family, flash_temp_default(m_files.user_conf(), m_family, 0));
    }
    // The burn count is kept before the settings load overwrites it, so a web file can have its
    // own count put back.
    const std::uint32_t preset_count = m_options.burn_count;
    // A decrypted file brings its own options, which the dialog opens on.
    if (m_source != FileSource::decrypted)
        load_flash_settings(m_files.user_conf(), m_options);
    // A web burn file brings its own burn count.
    if (m_source == FileSource::web)
        m_options.burn_count = preset_count;
    // The order matters. fit_flash_options trims the options, apply_availability disables fields,
    // and then restore_widgets checks isEnabled on several boxes before it enables the fields that
    // depend on them.
    fit_flash_options(m_options, m_available, m_source);
    apply_availability();
    restore_widgets();
    // Snapshots that reject restores, so Cancel undoes handler changes made while the dialog was
    // open.
    m_options_at_open = m_options;
    m_user_data_at_open = m_own_user_data;

    // As large as the option groups need, within the screen; beyond that they scroll,
    // while OK and Cancel below them stay in view.
    layout()->activate();
    // The layout is activated first so that the size hints reflect the texts just set. The size
    // wanted is the contents' hint, plus what lies outside the scroll area, plus one scroll bar's
    // width.
    const QSize around = sizeHint() - ui->scrollArea_options->sizeHint();
    resize_within_screen(this, ui->scrollAreaWidgetContents->sizeHint() + around +
                                   QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0));
}

void Dialog_offline_write::reset_availability()
{
    // Undoes any hiding and greying from an earlier opening; apply_availability only disables or
    // hides.
    for (QWidget *w : form_widgets(this)) {
        w->setEnabled(true);
        w->setVisible(true);
    }
    ui->textBrowser_custom_erase_tip->hide();
}

void Dialog_offline_write::apply_texts()
{
    setWindowTitle(text("OFFLINEWRITERDIALOG/title_flash"));
    const struct {
        QWidget *widget;
        const char *key;
    } items[] = {
        {ui->groupBox_burn_select, "OFFLINEWRITERDIALOG/group1"},
        {ui->label_erase_mode, "OFFLINEWRITERDIALOG/erase_mode"},
        {ui->checkBox_burn, "OFFLINEWRITERDIALOG/burn"},
        {ui->checkBox_check, "OFFLINEWRITERDIALOG/check"},
        {ui->checkBox_check_null, "OFFLINEWRITERDIALOG/check_null"},
        {ui->checkBox_auto_burn, "OFFLINEWRITERDIALOG/auto_burn"},
        {ui->checkBox_lower_rank, "OFFLINEWRITERDIALOG/lower_rank"},
        {ui->checkBox_encrypt_burn, "OFFLINEWRITERDIALOG/encrypt_burn"},
        {ui->checkBox_chip_encry, "OFFLINEWRITERDIALOG/chip_encry"},
        {ui->checkBox_temperature_calibra, "OFFLINEWRITERDIALOG/temp_calibra_check"},
        {ui->checkBox_erase_error, "OFFLINEWRITERDIALOG/erase_error"},
        {ui->label_debug_port, "OFFLINEWRITERDIALOG/debug_port"},
        {ui->label_bor, "OFFLINEWRITERDIALOG/bor"},
        {ui->label_hardware_reset, "OFFLINEWRITERDIALOG/hardware_reset"},
        {ui->label_SRAM, "OFFLINEWRITERDIALOG/sram"},
        {ui->label_chip_jiami, "OFFLINEWRITERDIALOG/chip_jiami"},
        {ui->label_password, "OFFLINEWRITERDIALOG/password"},
        {ui->groupBox_user_data_burn, "OFFLINEWRITERDIALOG/group_user_data"},
        {ui->checkBox_data_erase, "OFFLINEWRITERDIALOG/data_erase"},
        {ui->checkBox_burn_files, "OFFLINEWRITERDIALOG/burn_files"},
        {ui->pushButton_burn_files, "OFFLINEWRITERDIALOG/open_file"},
        {ui->groupBox_burn_times, "OFFLINEWRITERDIALOG/group4"},
        {ui->checkBox_burn_times, "OFFLINEWRITERDIALOG/burn_times"},
        {ui->checkBox_burn_times_add, "OFFLINEWRITERDIALOG/burn_times_add"},
        {ui->groupBox_pro_level, "OFFLINEWRITERDIALOG/group_protect"},
        {ui->checkBox_protect_level, "OFFLINEWRITERDIALOG/protect_level"},
        {ui->label_read_protect, "OFFLINEWRITERDIALOG/read_protect"},
        {ui->label_write_protect, "OFFLINEWRITERDIALOG/write_protect"},
        {ui->label_user_bytes, "OFFLINEWRITERDIALOG/user_bytes"},
        {ui->groupBox_voice_data, "OFFLINEWRITERDIALOG/group_voice"},
        {ui->checkBox_enable_voice_operate, "OFFLINEWRITERDIALOG/voice_enable"},
        {ui->pushButton_voice_file, "OFFLINEWRITERDIALOG/open_file"},
        {ui->label_voice_erase_type, "OFFLINEWRITERDIALOG/voice_erase_type"},
        {ui->checkBox_voice_check_null, "OFFLINEWRITERDIALOG/check_null"},
        {ui->checkBox_voice_burn, "OFFLINEWRITERDIALOG/burn"},
        {ui->checkBox_voice_check, "OFFLINEWRITERDIALOG/check"},
        {ui->groupBox_hex, "OFFLINEWRITERDIALOG/group_key"},
        {ui->label_key, "OFFLINEWRITERDIALOG/hex_key"},
        {ui->groupBox_flash_grou, "OFFLINEWRITERDIALOG/group9"},
        {ui->checkBox_custom_data_burn_flash, "OFFLINEWRITERDIALOG/en_custom_data"},
        {ui->label_custom_address, "OFFLINEWRITERDIALOG/otp_address"},
        {ui->radioButton_user_program, "OFFLINEWRITERDIALOG/user_program"},
        {ui->radioButton_user_data, "OFFLINEWRITERDIALOG/user_data"},
        {ui->label_step, "OFFLINEWRITERDIALOG/otp_data_self_add"},
        {ui->groupBox_custom_data, "OFFLINEWRITERDIALOG/custom_words"},
        {ui->label_tongdao1, "OFFLINEWRITERDIALOG/tongdao1"},
        {ui->label_tongdao2, "OFFLINEWRITERDIALOG/tongdao2"},
        {ui->label_tongdao3, "OFFLINEWRITERDIALOG/tongdao3"},
        {ui->label_tongdao4, "OFFLINEWRITERDIALOG/tongdao4"},
        {ui->pushButton_ok, "OFFLINEWRITERDIALOG/ok"},
        {ui->pushButton_cancle, "OFFLINEWRITERDIALOG/cancle"},
    };
    // Each widget is tested as a group box, then a button, then a label; widgets of any other type
    // get no text.
    for (const auto &item : items) {
        const QString t = text(item.key);
        if (auto *box = qobject_cast<QGroupBox *>(item.widget))
            box->setTitle(t);
        else if (auto *button = qobject_cast<QAbstractButton *>(item.widget))
            button->setText(t);
        else if (auto *label = qobject_cast<QLabel *>(item.widget))
            label->setText(t);
    }
}

void Dialog_offline_write::fill_combos()
{
    // Each combo is cleared and refilled, so an item's index is its position in keys;
    // restore_widgets and collect_form use those indexes as the option values.
    auto fill = [this](QComboBox *combo, std::initializer_list<const char *> keys) {
        combo->clear();
        for (const char *key : keys)
            combo->addItem(text(key));
    };
    fill(ui->comboBox_protect_level_read, {"OFFLINEWRITERDIALOG/read_protect0", "OFFLINEWRITERDIALOG/read_protect1",
                                           "OFFLINEWRITERDIALOG/read_protect2"});
    fill(ui->comboBox_protect_level_write,
         {"OFFLINEWRITERDIALOG/write_protect0", "OFFLINEWRITERDIALOG/write_protect1",
          "OFFLINEWRITERDIALOG/write_protect2"});
    // The second length entry has its own text on families that take six-byte words.
    fill(ui->comboBox_custom_data_burn_length_flash,
         {"OFFLINEWRITERDIALOG/data_length_text0",
          m_family.six_byte_words ? "OFFLINEWRITERDIALOG/data_length_text1_6" : "OFFLINEWRITERDIALOG/data_length_text1",
          "OFFLINEWRITERDIALOG/data_length_text2", "OFFLINEWRITERDIALOG/data_length_text3",
          "OFFLINEWRITERDIALOG/data_length_text4", "OFFLINEWRITERDIALOG/data_length_text5",
          "OFFLINEWRITERDIALOG/data_length_text6", "OFFLINEWRITERDIALOG/data_length_text7",
          "OFFLINEWRITERDIALOG/data_length_text8"});
    fill(ui->comboBox_erase_mode, {"OFFLINEWRITERDIALOG/erase_mode1", "OFFLINEWRITERDIALOG/erase_mode2"});
    // The third erase mode is added only when the family offers a custom erase; otherwise the
    // combo holds two items.
    if (m_family.custom_erase.offered)
        ui->comboBox_erase_mode->addItem(text("OFFLINEWRITERDIALOG/erase_mode3_xs2"));
    fill(ui->comboBox_debug_port, {"OFFLINEWRITERDIALOG/debug_port_no_operate", "OFFLINEWRITERDIALOG/debug_port_close",
                                   "OFFLINEWRITERDIALOG/debug_port_open"});
    fill(ui->comboBox_bor, {"OFFLINEWRITERDIALOG/debug_port_no_operate", "OFFLINEWRITERDIALOG/bor_reset_close",
                            "OFFLINEWRITERDIALOG/bor_reset_open"});
    fill(ui->comboBox_hardware_reset,
         {"OFFLINEWRITERDIALOG/debug_port_no_operate", "OFFLINEWRITERDIALOG/hardware_reset_close",
          "OFFLINEWRITERDIALOG/hardware_reset_open"});
    fill(ui->comboBox_chip_jiami, {"OFFLINEWRITERDIALOG/debug_port_no_operate", "OFFLINEWRITERDIALOG/chip3_jiami",
                                   "OFFLINEWRITERDIALOG/chip3_jiemi",
                                   "OFFLINEWRITERDIALOG/chip3_DecryptionAndEncryption"});
    fill(ui->comboBox_SRAM, {"OFFLINEWRITERDIALOG/debug_port_no_operate", "OFFLINEWRITERDIALOG/SRAM_jiang",
                             "OFFLINEWRITERDIALOG/SRAM_sheng", "OFFLINEWRITERDIALOG/SRAM_quan"});
    fill(ui->comboBox_voice_erase_type,
         {"OFFLINEWRITERDIALOG/voice_erase_full", "OFFLINEWRITERDIALOG/voice_erase_none"});
}

void Dialog_offline_write::apply_availability()
{
    const FlashAvailability &a = m_available;
    ui->checkBox_erase_error->setEnabled(a.erase_after_failure);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->comboBox_SRAM, ui->comboBox_chip_jiami,
                                                       ui->comboBox_debug_port, ui->comboBox_hardware_reset,
                                                       ui->comboBox_bor})
        w->setEnabled(a.port_and_reset_options);
    // When temperature calibration is unavailable, both box and address stay disabled;
    // restore_widgets then leaves the address edit alone because the box is disabled.
    if (!a.temp_calibration) {
        ui->checkBox_temperature_calibra->setEnabled(false);
        ui->lineEdit_temperature_calibra->setEnabled(false);
    }
    ui->groupBox_voice_data->setEnabled(a.voice);
    ui->checkBox_encrypt_burn->setEnabled(a.encrypted_burn);
    ui->checkBox_chip_encry->setEnabled(a.chip_encryption);
    ui->checkBox_check_null->setEnabled(a.blank_check);
    ui->checkBox_lower_rank->setEnabled(a.lower_rank);
    ui->comboBox_erase_mode->setEnabled(a.erase_mode_choice);

    // Hidden removes the whole user-data group; greyed keeps it shown but disables its four
    // controls.
    if (a.user_data == OptionView::hidden)
        ui->groupBox_user_data_burn->hide();
    if (a.user_data == OptionView::greyed)
        for (QWidget *w : std::initializer_list<QWidget *>{ui->checkBox_data_erase, ui->checkBox_burn_files,
                                                           ui->lineEdit_burn_file_name, ui->pushButton_burn_files})
            w->setEnabled(false);
    if (a.data_area_choice == OptionView::hidden) {
        ui->radioButton_user_program->hide();
        ui->radioButton_user_data->hide();
    }
    if (a.data_area_choice == OptionView::greyed)
        ui->radioButton_user_data->setEnabled(false);
    if (a.protection == OptionView::hidden)
        ui->groupBox_pro_level->hide();
    if (a.protection == OptionView::greyed)
        ui->groupBox_pro_level->setEnabled(false);

    // The key group is shown and enabled together, only where the source allows a key.
    ui->groupBox_hex->setVisible(a.key);
    ui->groupBox_hex->setEnabled(a.key);
    // A forced burn limit disables both the box and the count, so restore_widgets' enabled check
    // keeps the count edit disabled.
    ui->checkBox_burn_times->setEnabled(!a.burn_limit_forced);
    if (a.burn_limit_forced)
        ui->lineEdit_burn_times->setEnabled(false);
}

void Dialog_offline_write::restore_widgets()
{
    const FlashOptions &o = m_options;
    ui->comboBox_erase_mode->setCurrentIndex(o.erase_mode);
    ui->checkBox_burn->setChecked(o.burn);
    ui->checkBox_check->setChecked(o.verify);
    ui->checkBox_check_null->setChecked(o.blank_check);
    ui->checkBox_auto_burn->setChecked(o.auto_burn);
    ui->checkBox_lower_rank->setChecked(o.lower_rank);
    ui->checkBox_encrypt_burn->setChecked(o.encrypt_burn);
    ui->checkBox_chip_encry->setChecked(o.chip_encrypt);
    ui->checkBox_temperature_calibra->setChecked(o.temp_calibration);
    ui->lineEdit_temperature_calibra->setText(hex_text(o.temp_address, 4));
    // The address edit follows the box only when availability left the box enabled; otherwise it
    // stays disabled.
    if (ui->checkBox_temperature_calibra->isEnabled())
        ui->lineEdit_temperature_calibra->setEnabled(o.temp_calibration);
    ui->checkBox_erase_error->setChecked(o.erase_error);
    ui->comboBox_debug_port->setCurrentIndex(o.debug_port);
    ui->comboBox_bor->setCurrentIndex(o.bor);
    ui->comboBox_hardware_reset->setCurrentIndex(o.hardware_reset);
    ui->comboBox_SRAM->setCurrentIndex(o.sram);
    ui->comboBox_chip_jiami->setCurrentIndex(o.chip_encrypt_mode);
    // The password is cleared and disabled at each opening. Signals are blocked here, so setting
    // the combo index above does not run the handler that would enable it.
    ui->lineEdit_chip_jiami->clear();
    ui->lineEdit_chip_jiami->setEnabled(false);

    ui->checkBox_data_erase->setChecked(o.user_data_erase);
    ui->checkBox_burn_files->setChecked(o.user_data_burn);
    ui->lineEdit_burn_file_name->setText(o.user_data_file);
    // The file name and button follow the burn box only when availability left the box enabled.
    if (ui->checkBox_burn_files->isEnabled()) {
        ui->lineEdit_burn_file_name->setEnabled(o.user_data_burn);
        ui->pushButton_burn_files->setEnabled(o.user_data_burn);
    }

    ui->checkBox_burn_times->setChecked(o.burn_limit);
    ui->lineEdit_burn_times->setText(QString::number(o.burn_count));
    if (ui->checkBox_burn_times->isEnabled())
        ui->lineEdit_burn_times->setEnabled(o.burn_limit);
    ui->checkBox_burn_times_add->setChecked(o.burn_add);

    ui->checkBox_protect_level->setChecked(o.protect);
    ui->comboBox_protect_level_read->setCurrentIndex(o.read_level);
    ui->comboBox_protect_level_write->setCurrentIndex(o.write_level);
    ui->lineEdit_user_bytes->setText(hex_text(o.user_bytes, 2));
    enable_protection_fields();

    ui->checkBox_enable_voice_operate->setChecked(o.voice);
    ui->comboBox_voice_erase_type->setCurrentIndex(o.voice_erase_type);
    ui->checkBox_voice_check_null->setChecked(o.voice_blank_check);
    ui->checkBox_voice_burn->setChecked(o.voice_burn);
    ui->checkBox_voice_check->setChecked(o.voice_verify);
    // The voice controls follow the voice box only when the voice group is enabled.
    if (ui->groupBox_voice_data->isEnabled())
        for (QWidget *w : std::initializer_list<QWidget *>{ui->lineEdit_voice_file, ui->pushButton_voice_file,
                                                           ui->comboBox_voice_erase_type, ui->checkBox_voice_check_null,
                                                           ui->checkBox_voice_burn, ui->checkBox_voice_check})
            w->setEnabled(o.voice);

    // The key field is emptied at each opening and never refilled from the options.
    ui->lineEdit_key->clear();

    ui->checkBox_custom_data_burn_flash->setChecked(o.custom_data);
    ui->comboBox_custom_data_burn_length_flash->setCurrentIndex(o.custom_length_index);
    ui->lineEdit_custom_data_burn_address_flash->setText(hex_text(o.custom_address, 8));
    ui->radioButton_user_program->setChecked(!o.custom_data_area);
    ui->radioButton_user_data->setChecked(o.custom_data_area);
    ui->lineEdit_step_self_add_flash->setText(hex_text(o.step, 8));
    // The word texts are formatted for the family and the chosen length, then the custom fields
    // are enabled to match.
    show_word_texts(custom_word_texts(m_family, o.custom_length_index, o.words));
    enable_custom_fields();
}

std::array<QString, CUSTOM_WORDS> Dialog_offline_write::word_texts() const
{
    std::array<QString, CUSTOM_WORDS> texts;
    for (int n = 1; n <= CUSTOM_WORDS; ++n)
        texts[static_cast<std::size_t>(n - 1)] = word_field(n)->text();
    return texts;
}

void Dialog_offline_write::show_word_texts(const std::array<QString, CUSTOM_WORDS> &texts)
{
    for (int n = 1; n <= CUSTOM_WORDS; ++n)
        word_field(n)->setText(texts[static_cast<std::size_t>(n - 1)]);
}

// Returns early while the group is disabled, so a greyed group's fields stay disabled. The
// user-bytes edit also needs the family's user_bytes availability.
void Dialog_offline_write::enable_protection_fields()
{
    if (!ui->groupBox_pro_level->isEnabled())
        return;
    const bool on = ui->checkBox_protect_level->isChecked();
    ui->comboBox_protect_level_read->setEnabled(on);
    ui->comboBox_protect_level_write->setEnabled(on);
    ui->lineEdit_user_bytes->setEnabled(on && m_available.user_bytes);
}

void Dialog_offline_write::enable_custom_fields()
{
    const bool on = ui->checkBox_custom_data_burn_flash->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->comboBox_custom_data_burn_length_flash, ui->lineEdit_custom_data_burn_address_flash,
             ui->radioButton_user_program, ui->lineEdit_step_self_add_flash})
        w->setEnabled(on);
    // The user-data area choice stays disabled whenever availability greys it, even with custom
    // data on.
    ui->radioButton_user_data->setEnabled(on && m_available.data_area_choice != OptionView::greyed);
    const int index = ui->comboBox_custom_data_burn_length_flash->currentIndex();
    ui->label_custom_tip->setText(text(six_byte_entry(m_family, m_options.custom_length_index)
                                           ? "OFFLINEWRITERDIALOG/custom_tip_6"
                                           : "OFFLINEWRITERDIALOG/custom_tip"));
    // With custom data off, index 0 is passed, so the rows are enabled as for the first length
    // entry.
    enable_word_rows(on ? index : 0);
}

void Dialog_offline_write::enable_word_rows(int length_index)
{
    for (int n = 1; n <= CUSTOM_WORDS; ++n)
        word_field(n)->setEnabled(custom_word_in_use(n, length_index));
}

void Dialog_offline_write::on_checkBox_temperature_calibra_clicked(bool checked)
{
    ui->lineEdit_temperature_calibra->setEnabled(checked);
}

void Dialog_offline_write::on_checkBox_burn_files_clicked(bool checked)
{
    ui->lineEdit_burn_file_name->setEnabled(checked);
    ui->pushButton_burn_files->setEnabled(checked);
}

void Dialog_offline_write::on_checkBox_burn_times_clicked(bool checked)
{
    ui->lineEdit_burn_times->setEnabled(checked);
}

void Dialog_offline_write::on_checkBox_protect_level_clicked(bool)
{
    enable_protection_fields();
}

// Levels 0 and 1 set the level and its mask at once. Level 2 opens the write-protect sub-dialog,
// and its accepted mask becomes the options' mask.
void Dialog_offline_write::on_comboBox_protect_level_write_currentIndexChanged(int index)
{
    // An index of -1 comes from clearing the combo while it is being refilled, and is ignored.
    if (index < 0)
        return;
    if (index != 2) {
        m_options.write_level = index;
        m_options.write_mask = write_mask_for_level(m_family, index, m_options.write_mask);
        return;
    }
    m_protect.set_chip(m_family);
    emit signal_write_protect_init();
    fix_size_to_contents(m_protect);
    if (exec_dialog(m_protect) == QDialog::Accepted) {
        m_options.write_level = 2;
        m_options.write_mask = m_protect.mask();
        return;
    }
    // Back to level 0 with its mask, so that level and mask never disagree.
    m_options.write_level = 0;
    m_options.write_mask = write_mask_for_level(m_family, 0, m_options.write_mask);
    // The blocker stops the change back to index 0 from running this handler again.
    const QSignalBlocker quiet(ui->comboBox_protect_level_write);
    ui->comboBox_protect_level_write->setCurrentIndex(0);
}

void Dialog_offline_write::on_comboBox_protect_level_read_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    m_options.read_level = index;
    // The read level is stored for every index; families flagged for it also get a warning at
    // level 2.
    if (index == 2 && m_family.read_level2_warning)
        warn("MESSAGEBOX/Read_Protect2_Warn");
}

void Dialog_offline_write::on_checkBox_custom_data_burn_flash_clicked(bool)
{
    enable_custom_fields();
}

void Dialog_offline_write::on_comboBox_custom_data_burn_length_flash_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    // The texts are converted only when the change crosses the six-byte format. For example,
    // moving from the six-byte entry to another reads the current texts as six-byte words and
    // shows them again in the new format, starting from the stored words.
    const int previous = m_options.custom_length_index;
    m_options.custom_length_index = index;
    // Switching to or from the six-byte entry shows the first row in the new entry's
    // format, so that OK never judges a text in a format the operator did not choose.
    if (six_byte_entry(m_family, previous) != six_byte_entry(m_family, index)) {
        std::array<std::uint32_t, CUSTOM_WORDS> words = m_options.words;
        read_custom_word_texts(m_family, previous, word_texts(), words);
        show_word_texts(custom_word_texts(m_family, index, words));
    }
    enable_custom_fields();
}

// activated comes only from the operator's choice, so setting ERASE_NONE after a cancel does not
// reopen the sub-dialog.
void Dialog_offline_write::on_comboBox_erase_mode_activated(int index)
{
    m_options.erase_mode = index;
    if (index != ERASE_CUSTOM) {
        ui->textBrowser_custom_erase_tip->hide();
        return;
    }
    emit signal_offline_custom_erase_init(static_cast<char>(m_chip.chip_type));
    fix_size_to_contents(m_custom_erase);
    ui->textBrowser_custom_erase_tip->show();
    // A cancelled custom erase falls back to ERASE_NONE, and the tip shows the cancelled summary
    // instead of the sectors.
    if (exec_dialog(m_custom_erase) != QDialog::Accepted) {
        m_options.erase_mode = ERASE_NONE;
        ui->comboBox_erase_mode->setCurrentIndex(ERASE_NONE);
        ui->textBrowser_custom_erase_tip->setText(erase_cancelled_summary(m_family, m_files.english()));
        return;
    }
    // The accepted results are copied into the options, including the sector counts taken from the
    // list sizes.
    m_options.nvr_word = m_custom_erase.nvr_word();
    m_options.flash_bitmap = m_custom_erase.flash_bitmap();
    m_options.nvr_count = static_cast<int>(m_custom_erase.nvr_sectors().size());
    m_options.flash_count = static_cast<int>(m_custom_erase.flash_sectors().size());
    m_options.flash_erase_all = m_custom_erase.flash_erase_all();
    // The tip lists the chosen sectors one per line, in the interface language.
    ui->textBrowser_custom_erase_tip->setText(
        erase_summary(m_family, m_custom_erase.nvr_sectors(), m_custom_erase.flash_sectors(),
                      m_options.flash_erase_all, m_files.english())
            .join(QLatin1Char('\n')));
}

void Dialog_offline_write::on_checkBox_enable_voice_operate_clicked(bool checked)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lineEdit_voice_file, ui->pushButton_voice_file,
                                                       ui->comboBox_voice_erase_type, ui->checkBox_voice_check_null,
                                                       ui->checkBox_voice_burn, ui->checkBox_voice_check})
        w->setEnabled(checked);
}

void Dialog_offline_write::on_comboBox_voice_erase_type_activated(int index)
{
    m_options.voice_erase_type = index;
}

// The file is loaded straight into the shared voice_store. On failure the field is emptied and the
// problem is shown against VOICE_DATA_SIZE.
void Dialog_offline_write::on_pushButton_voice_file_clicked()
{
    const QString path = ask_open_file(this, QStringLiteral("Open"), m_files.paths().program_dir,
                                       QStringLiteral("BIN Files(*.BIN *bin)"));
    if (path.isEmpty())
        return;
    const FileRead read = load_voice_file(path, voice_store);
    if (read.problem == FileProblem::none) {
        ui->lineEdit_voice_file->setText(path);
        return;
    }
    ui->lineEdit_voice_file->clear();
    warn_file_problem(read, path, VOICE_DATA_SIZE);
}

// A read failure or an empty file clears only the name; m_own_user_data is replaced only by a file
// that yields lines, and the count is then reported.
void Dialog_offline_write::on_pushButton_burn_files_clicked()
{
    const QString path = ask_open_file(this, QStringLiteral("Open"), m_files.paths().program_dir + QStringLiteral("/Doc"),
                                       QStringLiteral("TEXT Files(*.txt *.TXT)"));
    if (path.isEmpty())
        return;
    UserDataFile file = load_user_data_file(path);
    if (file.read.problem != FileProblem::none) {
        ui->lineEdit_burn_file_name->clear();
        warn_file_problem(file.read, path, USER_DATA_TEXT_LIMIT);
        return;
    }
    if (file.lines == 0) {
        // Keeps what an earlier file stored: this one holds nothing the area could take.
        ui->lineEdit_burn_file_name->clear();
        warn("MESSAGEBOX/user_data_no_lines");
        return;
    }
    m_own_user_data = std::move(file.data);
    ui->lineEdit_burn_file_name->setText(path);
    show_message(QMessageBox::Information, text("OFFLINEWRITERDIALOG/msg_title"),
                 text("MESSAGEBOX/user_data_lines").arg(file.lines), QMessageBox::Ok, this);
}

// The password edit is enabled for entries 1 to 3; entry 3, the combined decrypt-and-encrypt
// choice, also shows a warning.
void Dialog_offline_write::on_comboBox_chip_jiami_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    ui->lineEdit_chip_jiami->setEnabled(index >= 1 && index <= 3);
    if (index == 3)
        warn("MESSAGEBOX/Chip_Decryption_Encryption_Operation_tip");
}

void Dialog_offline_write::on_checkBox_chip_encry_clicked(bool checked)
{
    if (checked)
        warn("MESSAGEBOX/Chip_Encryption_Warm");
}

void Dialog_offline_write::on_checkBox_encrypt_burn_clicked(bool checked)
{
    if (checked)
        warn("MESSAGEBOX/Chip_Encryption_Warm_101");
}

// Collects the raw texts and indexes without parsing them; check_flash_form parses and judges
// them.
FlashForm Dialog_offline_write::collect_form() const
{
    FlashForm f;
    f.source = m_source;
    f.erase_mode = ui->comboBox_erase_mode->currentIndex();
    f.burn = ui->checkBox_burn->isChecked();
    f.verify = ui->checkBox_check->isChecked();
    f.blank_check = ui->checkBox_check_null->isChecked();
    f.auto_burn = ui->checkBox_auto_burn->isChecked();
    f.lower_rank = ui->checkBox_lower_rank->isChecked();
    f.encrypt_burn = ui->checkBox_encrypt_burn->isChecked();
    f.chip_encrypt = ui->checkBox_chip_encry->isChecked();
    f.temp_calibration = ui->checkBox_temperature_calibra->isChecked();
    f.temp_address = ui->lineEdit_temperature_calibra->text();
    f.erase_error = ui->checkBox_erase_error->isChecked();
    f.debug_port = ui->comboBox_debug_port->currentIndex();
    f.bor = ui->comboBox_bor->currentIndex();
    f.hardware_reset = ui->comboBox_hardware_reset->currentIndex();
    f.sram = ui->comboBox_SRAM->currentIndex();
    f.chip_encrypt_mode = ui->comboBox_chip_jiami->currentIndex();
    f.password = ui->lineEdit_chip_jiami->text();
    f.user_data_erase = ui->checkBox_data_erase->isChecked();
    f.user_data_burn = ui->checkBox_burn_files->isChecked();
    f.user_data_file = ui->lineEdit_burn_file_name->text();
    f.burn_limit = ui->checkBox_burn_times->isChecked();
    f.burn_count = ui->lineEdit_burn_times->text();
    f.burn_add = ui->checkBox_burn_times_add->isChecked();
    f.protect = ui->checkBox_protect_level->isChecked();
    f.read_level = ui->comboBox_protect_level_read->currentIndex();
    f.write_level = ui->comboBox_protect_level_write->currentIndex();
    f.user_bytes = ui->lineEdit_user_bytes->text();
    f.key = ui->lineEdit_key->text();
    f.custom_data = ui->checkBox_custom_data_burn_flash->isChecked();
    f.custom_length_index = ui->comboBox_custom_data_burn_length_flash->currentIndex();
    f.custom_data_area = ui->radioButton_user_data->isChecked();
    f.custom_address = ui->lineEdit_custom_data_burn_address_flash->text();
    for (int n = 1; n <= CUSTOM_WORDS; ++n)
        f.words[static_cast<std::size_t>(n - 1)] = word_field(n)->text();
    f.step = ui->lineEdit_step_self_add_flash->text();
    f.voice = ui->checkBox_enable_voice_operate->isChecked();
    f.voice_erase_type = ui->comboBox_voice_erase_type->currentIndex();
    f.voice_blank_check = ui->checkBox_voice_check_null->isChecked();
    f.voice_burn = ui->checkBox_voice_burn->isChecked();
    f.voice_verify = ui->checkBox_voice_check->isChecked();
    f.voice_file = ui->lineEdit_voice_file->text();
    // The voice length comes from voice_store, not from the file name field.
    f.voice_length = voice_store.length;
    return f;
}

void Dialog_offline_write::on_pushButton_ok_clicked()
{
    FlashOptions o = m_options;
    // The check works on a copy, so a refused form leaves m_options unchanged, and the operator
    // sees the key's warning.
    if (const char *key = check_flash_form(collect_form(), m_family, o)) {
        warn(key);
        return;
    }
    m_options = o;

    if (m_flash_array) {
        // An encrypting source hands its key to the caller and encodes the keyed layout; any other
        // source uses the standard layout.
        if (m_source == FileSource::encrypting) {
            if (m_hex_key)
                *m_hex_key = o.key;
            encode_flash_keyed(o, m_chip, m_flash_array);
        } else {
            encode_flash_standard(o, m_chip, m_flash_array);
        }
    }
    if (m_user_data)
        std::memcpy(m_user_data, m_own_user_data.data(), USER_DATA_SIZE);
    if (m_system_data)
        std::memcpy(m_system_data, m_own_system_data.data(), SYSTEM_DATA_SIZE);
    if (m_burn_times_add_array)
        m_burn_times_add_array[0] = o.burn_add ? 1 : 0;
    // The voice block is written only when the family and the options take voice and the record
    // block holds at least RECORD_SIZE bytes.
    if (m_family.voice && o.voice && voice_store.record_block.size() >= RECORD_SIZE)
        encode_voice_block(voice_store.length, voice_store.file_name, voice_store.record_block.data());
    // Settings are saved only after the form passes, so a refused OK stores nothing.
    save_flash_settings(m_files.user_conf(), o);
    accept();
}

void Dialog_offline_write::on_pushButton_cancle_clicked()
{
    reject();
}

// QDialog sends Cancel, Escape and closing the window through reject, so each of these restores
// the snapshots taken in slot_init; the widgets are filled again at the next opening.
void Dialog_offline_write::reject()
{
    m_options = m_options_at_open;
    m_own_user_data = m_user_data_at_open;
    QDialog::reject();
}
