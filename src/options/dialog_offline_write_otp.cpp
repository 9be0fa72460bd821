/*
 * Sets up the offline options dialog for OTP chips. slot_init binds the caller's output buffers
 * and key, fills the accuracy list and starts the options from the file source. It then opens
 * either on a decrypted file's own options or on the remembered settings, and restore_widgets
 * mirrors those options into the widgets. Most click handlers only enable or disable fields, but
 * the accuracy list writes its index into m_options as soon as it changes. On OK the widgets are
 * read as text, checked into a copy, and only on success committed, encoded into the caller's
 * buffers and saved; Cancel restores the snapshot taken when the dialog opened.
 */
#include "options/dialog_offline_write_otp.h"

#include "ui/field_width.h"
#include "ui/prompts.h"
#include "config/program_files.h"
#include "options/offline_settings.h"
#include "options/otp_channel_list.h"
#include "options/otp_record.h"
#include "ui_dialog_offline_write_otp.h"

#include <QSignalBlocker>

Dialog_offline_write_otp::Dialog_offline_write_otp(ProgramFiles &files, QWidget *parent)
    : QDialog(parent), ui(new Ui::Dialog_offline_write_otp), m_files(files)
{
    ui->setupUi(this);
    // The record holds counts up to 65535: all five digits stay in view.
    fit_line_edit_to(ui->lineEdit_burn_times, QStringLiteral("65535"));
}

Dialog_offline_write_otp::~Dialog_offline_write_otp()
{
    delete ui;
}

// Every visible text is looked up in the program files by its settings-style key, so translations
// come from there rather than from the form.
QString Dialog_offline_write_otp::text(const char *key) const
{
    return m_files.text(QLatin1String(key));
}

// Every warning shares one title and has a single OK button, parented to this dialog so it stays
// modal over it.
void Dialog_offline_write_otp::warn(const char *key)
{
    show_message(QMessageBox::Warning, text("OFFLINEWRITERDIALOG/msg_title"), text(key), QMessageBox::Ok, this);
}

// The order matters: index k pairs with channel_texts[k] in slot_init and with f.channels[k] in
// collect_form, so all four stay in step only while this list keeps channels one to four in order.
QList<QLineEdit *> Dialog_offline_write_otp::channel_fields() const
{
    return {ui->lineEdit_data, ui->lineEdit_data2, ui->lineEdit_data3, ui->lineEdit_data4};
}

// Runs on every slot_init, so each opening shows the current texts; the tables keep widget and key
// side by side.
void Dialog_offline_write_otp::apply_texts()
{
    setWindowTitle(text("OFFLINEWRITERDIALOG/title_otp"));
    ui->groupBox->setTitle(text("OFFLINEWRITERDIALOG/group1"));
    ui->groupBox_2->setTitle(text("OFFLINEWRITERDIALOG/group4"));
    ui->groupBox_3->setTitle(text("OFFLINEWRITERDIALOG/group2"));
    ui->groupBox_4->setTitle(text("OFFLINEWRITERDIALOG/group9"));
    const struct {
        QAbstractButton *button;
        const char *key;
    } buttons[] = {
        {ui->checkBox_chakong, "OFFLINEWRITERDIALOG/check_null"},
        {ui->checkBox_shaolu, "OFFLINEWRITERDIALOG/burn"},
        {ui->checkBox_jiaoyan, "OFFLINEWRITERDIALOG/check"},
        {ui->checkBox_auto_burn, "OFFLINEWRITERDIALOG/auto_burn"},
        {ui->checkBox_jiamishaolu, "OFFLINEWRITERDIALOG/encrypt_burn"},
        {ui->checkBox_vppjiaozhun, "OFFLINEWRITERDIALOG/vpp_calibration"},
        {ui->checkBox_tempjiaozhun, "OFFLINEWRITERDIALOG/temp_calibra_check"},
        {ui->checkBox_frejiaozhun, "OFFLINEWRITERDIALOG/fre_calibration_check"},
        {ui->radioButton_no, "OFFLINEWRITERDIALOG/fre_calibration_no"},
        {ui->radioButton_yes, "OFFLINEWRITERDIALOG/fre_calibration_set"},
        {ui->checkBox_burn_times, "OFFLINEWRITERDIALOG/burn_times"},
        {ui->checkBox_burn_times_add, "OFFLINEWRITERDIALOG/burn_times_add"},
        {ui->checkBox_custom_temp_set, "OFFLINEWRITERDIALOG/otp_custom_temp_set"},
        {ui->checkBox_custom_data_burn, "OFFLINEWRITERDIALOG/en_custom_data"},
        {ui->checkBox_data_self_add, "OFFLINEWRITERDIALOG/otp_data_self_add"},
        {ui->checkBox_crc_burn, "OFFLINEWRITERDIALOG/otp_verification_code"},
        {ui->checkBox_BG, "OFFLINEWRITERDIALOG/BG_jiaozhun"},
        {ui->pushButton_ok, "OFFLINEWRITERDIALOG/ok"},
        {ui->pushButton_cancle, "OFFLINEWRITERDIALOG/cancle"},
    };
    for (const auto &b : buttons)
        b.button->setText(text(b.key));
    const struct {
        QLabel *label;
        const char *key;
    } labels[] = {
        {ui->label_accuracy, "OFFLINEWRITERDIALOG/accuracy"},
        {ui->label_temp_huanjing, "OFFLINEWRITERDIALOG/temp_huanjing"},
        {ui->label_address, "OFFLINEWRITERDIALOG/otp_address"},
        {ui->label_tongdao1, "OFFLINEWRITERDIALOG/tongdao1"},
        {ui->label_tongdao2, "OFFLINEWRITERDIALOG/tongdao2"},
        {ui->label_tongdao3, "OFFLINEWRITERDIALOG/tongdao3"},
        {ui->label_tongdao4, "OFFLINEWRITERDIALOG/tongdao4"},
        {ui->label_key, "OFFLINEWRITERDIALOG/hex_key"},
    };
    for (const auto &l : labels)
        l.label->setText(text(l.key));
}

// The buffer and key pointers are only stored here; on_pushButton_ok_clicked checks each for null
// before writing through it.
void Dialog_offline_write_otp::slot_init(char file_operate_type, unsigned char *array_otp,
                                         unsigned char *burn_times_add_array, uint *hex_key)
{
    m_source = file_source(file_operate_type);
    m_array = array_otp;
    m_burn_times_add_array = burn_times_add_array;
    m_hex_key = hex_key;

    // The blocker lasts until slot_init returns, so neither clearing and refilling the list nor
    // the setCurrentIndex in restore_widgets reaches the index handler and overwrites
    // accuracy_index with a transient value.
    const QSignalBlocker quiet_combo(ui->comboBox_jingdu);
    apply_texts();
    ui->comboBox_jingdu->clear();
    ui->comboBox_jingdu->addItems(otp_accuracy_items(m_wide_range));
    // The list is filled first because its item count is passed on to start the options.
    start_otp_options(m_options, m_source, ui->comboBox_jingdu->count());
    // Taken before settings are loaded, so a web file's addresses and burn count can be put back
    // over the remembered ones.
    const OtpOptions preset = m_options;
    QStringList channel_texts;
    // A decrypted file brings its own options, which the dialog opens on.
    if (m_source == FileSource::decrypted)
        channel_texts = otp_channel_texts(m_options);
    else
        load_otp_settings(m_files.user_conf(), m_options, channel_texts);
    // A web burn file brings its own calibration addresses and burn count.
    if (m_source == FileSource::web) {
        m_options.temp_address = preset.temp_address;
        m_options.fre_address = preset.fre_address;
        m_options.burn_count = preset.burn_count;
    }

    // What is offered depends only on where the file came from.
    const OtpAvailability available = otp_availability(m_source);
    ui->checkBox_burn_times->setEnabled(!available.burn_limit_forced);
    ui->label_key->setVisible(available.key);
    ui->lineEdit_key->setVisible(available.key);
    // Cleared on each opening so a key typed for an earlier file is not carried into the next.
    ui->lineEdit_key->clear();

    // restore_widgets enables the burn-count field from burn_limit, so the forced lock below must
    // run after it.
    restore_widgets();
    const QList<QLineEdit *> fields = channel_fields();
    // At most four texts are shown; when fewer are stored, the remaining fields keep whatever they
    // held before.
    for (int k = 0; k < 4 && k < channel_texts.size(); ++k)
        fields[k]->setText(channel_texts[k]);
    if (available.burn_limit_forced)
        ui->lineEdit_burn_times->setEnabled(false);
    // Taken last, after presets, loading and widget restore, so reject returns exactly to what the
    // dialog opened with.
    m_options_at_open = m_options;
}

void Dialog_offline_write_otp::restore_widgets()
{
    const OtpOptions &o = m_options;
    // Pads to at least four lowercase hex digits: 0x1A gives "001a", while 0x12345 stays "12345".
    auto hex4 = [](std::uint32_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')); };
    ui->checkBox_chakong->setChecked(o.blank_check);
    ui->checkBox_shaolu->setChecked(o.burn);
    ui->checkBox_jiaoyan->setChecked(o.verify);
    ui->checkBox_auto_burn->setChecked(o.auto_burn);
    ui->checkBox_jiamishaolu->setChecked(o.encrypt_burn);
    ui->checkBox_vppjiaozhun->setChecked(o.vpp_calibration);
    ui->checkBox_tempjiaozhun->setChecked(o.temp_calibration);
    ui->lineEdit_tempjiaozhun->setText(hex4(o.temp_address));
    ui->lineEdit_tempjiaozhun->setEnabled(o.temp_calibration);
    ui->checkBox_BG->setChecked(o.band_gap);
    ui->lineEdit_BG->setText(hex4(o.band_gap_address));
    ui->lineEdit_BG->setEnabled(o.band_gap);

    ui->checkBox_frejiaozhun->setChecked(o.fre_calibration);
    ui->lineEdit_frejiaozhun->setText(hex4(o.fre_address));
    ui->lineEdit_frejiaozhun->setEnabled(o.fre_calibration);
    // Both radios are set explicitly so the pair always shows the stored choice.
    ui->radioButton_yes->setChecked(o.accuracy);
    ui->radioButton_no->setChecked(!o.accuracy);
    ui->radioButton_yes->setEnabled(o.fre_calibration);
    ui->radioButton_no->setEnabled(o.fre_calibration);
    ui->comboBox_jingdu->setCurrentIndex(o.accuracy_index);
    // The accuracy list is usable only with frequency calibration on and "yes" chosen; the click
    // handlers keep the same rule.
    ui->comboBox_jingdu->setEnabled(o.fre_calibration && o.accuracy);

    ui->checkBox_burn_times->setChecked(o.burn_limit);
    ui->lineEdit_burn_times->setText(QString::number(o.burn_count));
    ui->lineEdit_burn_times->setEnabled(o.burn_limit);
    ui->checkBox_burn_times_add->setChecked(o.burn_add);

    ui->checkBox_custom_temp_set->setChecked(o.custom_temp);
    // The hundredths are padded to two digits: 25 and 5 give "25.05", not "25.5".
    ui->lineEdit_custom_temp->setText(
        QStringLiteral("%1.%2").arg(o.custom_temp_integer).arg(o.custom_temp_hundredths, 2, 10, QLatin1Char('0')));
    ui->lineEdit_custom_temp->setEnabled(o.custom_temp);
    ui->checkBox_custom_data_burn->setChecked(o.custom_data);
    ui->lineEdit_address_start->setText(hex4(o.custom_address));
    ui->lineEdit_address_start->setEnabled(o.custom_data);
    for (QLineEdit *field : channel_fields())
        field->setEnabled(o.custom_data);
    ui->checkBox_data_self_add->setChecked(o.step);
    ui->checkBox_crc_burn->setChecked(o.crc_burn);
}

void Dialog_offline_write_otp::on_checkBox_tempjiaozhun_clicked(bool checked)
{
    ui->lineEdit_tempjiaozhun->setEnabled(checked);
}

void Dialog_offline_write_otp::on_checkBox_frejiaozhun_clicked(bool checked)
{
    ui->lineEdit_frejiaozhun->setEnabled(checked);
    ui->radioButton_yes->setEnabled(checked);
    ui->radioButton_no->setEnabled(checked);
    // Re-enabling keeps the list off while "no" is still selected.
    ui->comboBox_jingdu->setEnabled(checked && ui->radioButton_yes->isChecked());
}

void Dialog_offline_write_otp::on_checkBox_custom_temp_set_clicked(bool checked)
{
    ui->lineEdit_custom_temp->setEnabled(checked);
}

// Reacts to state changes rather than clicks, so it follows programmatic setChecked as well as
// user clicks.
void Dialog_offline_write_otp::on_checkBox_BG_stateChanged(int state)
{
    ui->lineEdit_BG->setEnabled(state == Qt::Checked);
}

void Dialog_offline_write_otp::on_radioButton_yes_clicked()
{
    ui->comboBox_jingdu->setEnabled(true);
}

void Dialog_offline_write_otp::on_radioButton_no_clicked()
{
    ui->comboBox_jingdu->setEnabled(false);
}

// Index -1 appears while the list is empty or being cleared and is ignored. Storing the index
// here, before OK, is why reject must restore the snapshot.
void Dialog_offline_write_otp::on_comboBox_jingdu_currentIndexChanged(int index)
{
    if (index >= 0)
        m_options.accuracy_index = index;
}

void Dialog_offline_write_otp::on_checkBox_burn_times_clicked(bool checked)
{
    ui->lineEdit_burn_times->setEnabled(checked);
}

void Dialog_offline_write_otp::on_checkBox_custom_data_burn_clicked(bool checked)
{
    ui->lineEdit_address_start->setEnabled(checked);
    for (QLineEdit *field : channel_fields())
        field->setEnabled(checked);
}

// Every value is taken as raw text; parsing, ranges and the choice of which fields count are left
// to check_otp_form.
OtpForm Dialog_offline_write_otp::collect_form() const
{
    OtpForm f;
    f.source = m_source;
    f.blank_check = ui->checkBox_chakong->isChecked();
    f.burn = ui->checkBox_shaolu->isChecked();
    f.verify = ui->checkBox_jiaoyan->isChecked();
    f.auto_burn = ui->checkBox_auto_burn->isChecked();
    f.encrypt_burn = ui->checkBox_jiamishaolu->isChecked();
    f.vpp_calibration = ui->checkBox_vppjiaozhun->isChecked();
    f.temp_calibration = ui->checkBox_tempjiaozhun->isChecked();
    f.temp_address = ui->lineEdit_tempjiaozhun->text();
    f.fre_calibration = ui->checkBox_frejiaozhun->isChecked();
    f.fre_address = ui->lineEdit_frejiaozhun->text();
    f.accuracy = ui->radioButton_yes->isChecked();
    f.accuracy_index = ui->comboBox_jingdu->currentIndex();
    f.burn_limit = ui->checkBox_burn_times->isChecked();
    f.burn_count = ui->lineEdit_burn_times->text();
    f.burn_add = ui->checkBox_burn_times_add->isChecked();
    f.custom_temp = ui->checkBox_custom_temp_set->isChecked();
    f.custom_temp_value = ui->lineEdit_custom_temp->text();
    f.custom_data = ui->checkBox_custom_data_burn->isChecked();
    f.custom_address = ui->lineEdit_address_start->text();
    const QList<QLineEdit *> fields = channel_fields();
    // Exactly four channels are read, relying on channel_fields returning four fields.
    for (int k = 0; k < 4; ++k)
        f.channels[static_cast<std::size_t>(k)] = fields[k]->text();
    f.step = ui->checkBox_data_self_add->isChecked();
    f.crc_burn = ui->checkBox_crc_burn->isChecked();
    f.band_gap = ui->checkBox_BG->isChecked();
    f.band_gap_address = ui->lineEdit_BG->text();
    f.key = ui->lineEdit_key->text();
    return f;
}

void Dialog_offline_write_otp::on_pushButton_ok_clicked()
{
    // Checking fills a copy, so a rejected form leaves m_options and the caller's buffers
    // untouched; a non-null result is the text key of the first problem.
    OtpOptions o = m_options;
    if (const char *key = check_otp_form(collect_form(), o)) {
        warn(key);
        return;
    }
    m_options = o;
    // Only a file being encrypted takes the key and the keyed encoding; every other source uses
    // the standard layout.
    const bool keyed = m_source == FileSource::encrypting;
    if (keyed && m_hex_key)
        *m_hex_key = o.key;
    if (m_array) {
        if (keyed)
            encode_otp_keyed(o, m_array);
        else
            encode_otp_standard(o, m_array);
    }
    // The caller's burn-add flag is one byte, 1 or 0.
    if (m_burn_times_add_array)
        m_burn_times_add_array[0] = o.burn_add ? 1 : 0;
    // Channel texts are saved as typed, not as parsed, so they reopen exactly as entered.
    QStringList texts;
    for (QLineEdit *field : channel_fields())
        texts << field->text();
    save_otp_settings(m_files.user_conf(), o, texts);
    // Settings are saved before accept, so the next opening loads this choice.
    accept();
}

void Dialog_offline_write_otp::on_pushButton_cancle_clicked()
{
    reject();
}

// Cancel, Escape and the close button all arrive here, so every way out without OK forgets the
// changes.
void Dialog_offline_write_otp::reject()
{
    // The accuracy list stores its choice as it changes; a cancelled choice must not come back.
    m_options = m_options_at_open;
    QDialog::reject();
}
