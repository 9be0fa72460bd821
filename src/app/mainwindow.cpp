/*
 * Runs the program's main window. It builds the form, takes its texts and settings from m_files,
 * and starts a worker object on a thread of its own, reaching it through signals and invokeMethod.
 * Each request signal also raises a pending count, and that count, together with the worker's own
 * enable flag, decides whether the operating buttons, menus and chip list are enabled. slot_init,
 * reached through signal_init, fills the chip list and shapes the menus by the login flags. A
 * language switch retranslates the window and hands the new texts to the worker, while the
 * worker's progress, log and file reports come back to the slots below.
 */
#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextCodec>
#include <QThread>

#include "app/dialog_about.h"
#include "app/my_event_filter.h"
#include "app/window_size.h"
#include "ui/button_style.h"
#include "ui/selection_style.h"
#include "ui/pictures.h"
#include "ui/prompts.h"
#include "ui/qt_language.h"
#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "config/texts.h"
#include "packages/file_key.h"
#include "image/image_buffer.h"
#include "login/login_flags.h"
#include "options/voice_store.h"
#include "ui_mainwindow.h"
#include "worker/meta_types.h"
#include "worker/thread_main.h"

namespace {

// The eight buttons of the operating column and the keys of their texts.
struct OperatingButton {
    // Pointer to a member of the generated form, so one table can reach each button through
    // ui->*button.
    QPushButton *Ui::MainWindow::*button;
    const char *key;
};

// Shared by the constructor for styling, apply_window_texts for labels and
// fit_buttons_to_both_languages for widths; each entry pairs a button with its text key.
const OperatingButton operating_buttons[] = {
    {&Ui::MainWindow::pushButton_download_to_burner, "OPERATION_TIPS/main_download"},
    {&Ui::MainWindow::pushButton_verify_burner, "OPERATION_TIPS/main_check"},
    {&Ui::MainWindow::pushButton_view_buffer, "OPERATION_TIPS/main_buff"},
    {&Ui::MainWindow::pushButton_key, "OPERATION_TIPS/main_key"},
    {&Ui::MainWindow::pushButton_view_custom_data, "OPERATION_TIPS/main_custom_data"},
    {&Ui::MainWindow::pushButton_about, "OPERATION_TIPS/main_about"},
    {&Ui::MainWindow::pushButton_clear, "OPERATION_TIPS/main_clear"},
    {&Ui::MainWindow::pushButton_exit, "OPERATION_TIPS/main_exit"},
};

} // namespace

// The worker is moved to its thread before hand_worker_language queues a call to it, so that call
// runs on the worker thread. Every connection is made before the constructor returns, so it exists
// before any request can be emitted.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_files(QCoreApplication::applicationDirPath()),
      m_offline_write(m_files), m_offline_write_otp(m_files), m_form_web_files(m_files), m_buff_view(m_files)
{
    ensure_pictures_loaded();
    register_meta_types();
    ui->setupUi(this);
    // The pale colour is for the window's own surfaces. A bare declaration would reach
    // every child, the menus and the chip list's popup among them, whose selected entry
    // would then be drawn in the highlight's white on the pale colour.
    setStyleSheet(QStringLiteral("QMainWindow, QMenuBar {background-color: rgb(219, 230, 244);}"
                                 "QMenuBar::item:selected {background-color: rgb(5,101,255); color: white;}"));
    use_readable_selection();

    // With UTF-8 as the locale codec, QString conversions to and from local 8-bit text use UTF-8.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    allocate_voice_store();
    // Raised only by a menu request for an update check; the automatic check in slot_init leaves
    // it false.
    m_manual_update_check = false;
    slot_progress_bar_start();
    // Each operating button gets the shared push-button style sheet.
    for (const OperatingButton &b : operating_buttons)
        (ui->*b.button)->setStyleSheet(QLatin1String(push_button_style));
    // All five image buffers start marked IMAGE_EMPTY.
    for (ImageBuffer *image : {&main_image, &read_back_image, &firmware_main_image, &firmware_otp_image,
                               &firmware_flash_image})
        image->state = IMAGE_EMPTY;

    // The two language actions are kept as an exclusive pair by hand, here and in switch_language.
    ui->action_chinese->setChecked(!m_files.english());
    ui->action_english->setChecked(m_files.english());
    use_qt_language(m_files.english());
    apply_window_texts();
    // Runs after apply_window_texts and measures the texts of both languages itself, so the widths
    // suit whichever language is shown later.
    fit_buttons_to_both_languages();
    // Without a primary screen the window keeps the size Qt gives it; otherwise
    // initial_window_size gets the screen's free area and the layout's minimum.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(initial_window_size(screen->availableGeometry(), minimumSizeHint()));

    // Kept so that slot_print_msg can scroll to the newest line after each append.
    m_output_scroll = ui->textEdit_output_msg->verticalScrollBar();

    // Worker and thread get no parent, because a QObject with a parent cannot be moved to another
    // thread. The destructor deletes both by hand.
    m_worker = new thread_main(nullptr);
    m_worker_thread = new QThread(nullptr);
    m_worker->moveToThread(m_worker_thread);
    m_worker_thread->start(QThread::InheritPriority);
    // Queued to the thread that has just started, whose event loop will run the call.
    hand_worker_language();

    // Any nonzero stored value means on. A missing key reads as 0, which leaves auto-connect off.
    m_auto_connect = m_files.user_conf().value(QStringLiteral("MainSetting/auto_connect")).toUInt() != 0;
    ui->action_auto_connect->setChecked(m_auto_connect);
    // slot_init overwrites this later from the login mode.
    m_update_prompt = m_files.user_conf().value(QStringLiteral("MainSetting/soft_update")).toUInt() != 0;
    ui->action_tip_update->setChecked(m_update_prompt);
    ui->action_no_tip->setChecked(!m_update_prompt);

    connect_worker();
    connect_offline_dialogs();
    connect_web();
    connect_buff_view();
    connect(&m_progress_timer, &QTimer::timeout, this, &MainWindow::slot_progress_bar_timer);

    allocate_offline_buffers();
}

// The worker thread is asked to stop and is waited for before the worker is deleted, so the worker
// is not deleted while its thread may still be running its slots.
MainWindow::~MainWindow()
{
    // m_event_filter is still null if slot_init never ran, and deleting null does nothing.
    delete m_event_filter;
    emit signal_shifang();
    m_worker_thread->requestInterruption();
    m_worker_thread->quit();
    m_worker_thread->wait();
    delete m_worker;
    m_worker_thread->deleteLater();
    delete m_worker_thread;
    delete ui;
}

// main's aboutToQuit handler calls this before it starts the self-kill watcher, so the settings
// are written before the process may end.
void MainWindow::sync_settings()
{
    m_files.sync();
}

// Looks a key up in the current language's texts held by m_files.
QString MainWindow::text(const char *key) const
{
    return m_files.text(QLatin1String(key));
}

// Window-to-worker connections cross threads, so those slots run queued on the worker thread.
// Worker-to-window reports come back to slots on the GUI thread.
void MainWindow::connect_worker()
{
    thread_main *w = m_worker;
    connect(this, &MainWindow::signal_connect, w, &thread_main::slot_connect);
    connect(this, &MainWindow::signal_local_files, w, &thread_main::slot_local_files);
    connect(this, &MainWindow::signal_connect_writer, w, &thread_main::slot_connect_writer);
    // signal_init stays within the window, so slot_init runs at the emit on the GUI thread.
    connect(this, &MainWindow::signal_init, this, &MainWindow::slot_init);
    connect(this, &MainWindow::signal_firmware_update, w, &thread_main::slot_firmware_update);
    connect(this, &MainWindow::signal_write_to_writor, w, &thread_main::slot_write_to_writor);
    connect(this, &MainWindow::signal_verify_burner, w, &thread_main::slot_check_to_writor);
    connect(this, &MainWindow::signal_fir_version, w, &thread_main::slot_fir_version);
    connect(this, &MainWindow::signal_clear_fir_version, w, &thread_main::slot_clear_fir_version);
    connect(this, &MainWindow::signal_clear_writer, w, &thread_main::slot_clear_writer);
    connect(this, &MainWindow::signal_file_encryption, w, &thread_main::slot_file_encryption);
    connect(this, &MainWindow::signal_decrypt, w, &thread_main::slot_decrypt);
    connect(this, &MainWindow::signal_view_update, w, &thread_main::slot_view_update);
    connect(this, &MainWindow::signal_update_software, w, &thread_main::slot_update_software);
    connect(this, &MainWindow::signal_view_custom_data, w, &thread_main::slot_view_custom_data);
    connect(this, &MainWindow::signal_change_input_file, w, &thread_main::slot_change_input_file_thread);
    // Emitted from the destructor before the thread is stopped.
    connect(this, &MainWindow::signal_shifang, w, &thread_main::slot_shifang);
    // Every request disables the controls until the worker reports its end; these direct
    // connections run at the emit, before the worker can start.
    connect(this, &MainWindow::signal_connect, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_local_files, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_connect_writer, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_firmware_update, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_write_to_writor, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_verify_burner, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_fir_version, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_clear_fir_version, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_clear_writer, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_file_encryption, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_decrypt, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_view_update, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_update_software, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_view_custom_data, this, &MainWindow::slot_request_started);
    connect(this, &MainWindow::signal_change_input_file, this, &MainWindow::slot_request_started);
    // slot_request_finished keeps the count from going below zero, so an unmatched finish cannot
    // leave it negative.
    connect(w, &thread_main::signal_request_finished, this, &MainWindow::slot_request_finished);

    // qOverload chooses between the two signal_print_msg signals. The one without a colour prints
    // in black.
    connect(w, qOverload<QString, QColor>(&thread_main::signal_print_msg), this,
            qOverload<QString, QColor>(&MainWindow::slot_print_msg));
    connect(w, qOverload<QString>(&thread_main::signal_print_msg), this,
            qOverload<QString>(&MainWindow::slot_print_msg));
    connect(w, &thread_main::signal_web_files, this, &MainWindow::slot_web_files);
    connect(w, &thread_main::signal_web_dialog_ok, this, &MainWindow::slot_web_dialog_close);
    connect(w, &thread_main::signal_verify_burner_clicked, this, &MainWindow::slot_verify_burner_clicked);
    connect(w, &thread_main::signal_input_files_msg, this, &MainWindow::slot_input_files_msg);
    connect(w, &thread_main::signal_file_encryption_input_successful, this,
            &MainWindow::slot_file_encryption_input_successful);
    connect(w, &thread_main::signal_encryption_data, this, &MainWindow::slot_encryption_data);
    connect(w, &thread_main::signal_web_files_write, this, &MainWindow::slot_web_download_to_burner_clicked);
    connect(w, &thread_main::signal_update_msg_data, this, &MainWindow::slot_update_msg_data);
    connect(w, &thread_main::signal_update_soft, this, &MainWindow::slot_update_soft);
    connect(w, &thread_main::signal_down_soft_successful, this, &MainWindow::slot_down_soft_successful);
    connect(w, &thread_main::signal_progress_main_start, this, &MainWindow::slot_progress_bar_start);
    connect(w, &thread_main::signal_progress_main_set_value, this, &MainWindow::slot_progress_bar_set_value);
    connect(w, &thread_main::signal_change_input_file_thread, this, &MainWindow::slot_change_input_file);
    connect(w, &thread_main::signal_clear_key, this, &MainWindow::slot_clear_key);
    connect(w, &thread_main::signal_progress_bar_flag, this, &MainWindow::slot_progress_bar);
    connect(w, &thread_main::signal_progress_bar_flag_notimer, this, &MainWindow::slot_progress_bar_notimer);
    connect(w, &thread_main::signal_progress_bar_value, this, &MainWindow::slot_progress_bar_value);
    connect(w, &thread_main::signal_web_file_chip_nane, this, &MainWindow::slot_web_file_chip_nane);
    connect(w, &thread_main::signal_firmware_update_tip, this, &MainWindow::slot_firmware_update_tip);
    connect(w, &thread_main::signal_control_enable, this, &MainWindow::slot_control_enable);
    connect(w, &thread_main::signal_ini_hex_open_ini, this, &MainWindow::slot_ini_hex_open_ini);
}

// Sets every label, title, menu and action text from the loaded texts by key. switch_language
// calls it again, so on a language switch it overwrites any other text put on these widgets.
void MainWindow::apply_window_texts()
{
    setWindowTitle(text("OPERATION_TIPS/log_name"));
    for (const OperatingButton &b : operating_buttons)
        (ui->*b.button)->setText(text(b.key));
    ui->groupBox_output_msg->setTitle(text("OPERATION_TIPS/main_log"));
    ui->groupBox_msg->setTitle(text("OPERATION_TIPS/main_file_title"));
    ui->groupBox_operate->setTitle(text("OPERATION_TIPS/main_operate"));
    ui->label_chip->setText(text("OPERATION_TIPS/main_chip"));
    ui->label_file->setText(text("OPERATION_TIPS/main_file"));
    ui->label_msg->setText(text("OPERATION_TIPS/main_msg"));
    // Local tables pair each menu and action with its key, so the loops below set every title and
    // text.
    const struct {
        QMenu *menu;
        const char *key;
    } menus[] = {
        {ui->menu_file, "OPERATION_TIPS/menu_file"}, {ui->menu_set, "OPERATION_TIPS/menu_set"},
        {ui->menu_tool, "OPERATION_TIPS/menu_tool"}, {ui->menu_H, "OPERATION_TIPS/menu_help"},
        {ui->menu, "OPERATION_TIPS/menu_language"}, {ui->menu_2, "OPERATION_TIPS/menu_soft_update"},
        {ui->menu_3, "OPERATION_TIPS/menu_fm"},
    };
    for (const auto &m : menus)
        m.menu->setTitle(text(m.key));
    const struct {
        QAction *action;
        const char *key;
    } actions[] = {
        {ui->action_local_files, "OPERATION_TIPS/menu_local"},
        {ui->action_web_files, "OPERATION_TIPS/menu_web"},
        {ui->action_file_encryption, "OPERATION_TIPS/menu_enc"},
        {ui->action_decrypt, "OPERATION_TIPS/menu_deenc"},
        {ui->action_chinese, "OPERATION_TIPS/menu_chinese"},
        {ui->action_english, "OPERATION_TIPS/menu_english"},
        {ui->action_no_tip, "OPERATION_TIPS/menu_soft_update_no"},
        {ui->action_tip_update, "OPERATION_TIPS/menu_soft_update_tip"},
        {ui->action_auto_connect, "OPERATION_TIPS/menu_auto_connect"},
        {ui->action_connect, "OPERATION_TIPS/menu_connect"},
        {ui->action_fam_update, "OPERATION_TIPS/menu_fir_up"},
        {ui->action_reset, "OPERATION_TIPS/menu_reset"},
        {ui->action_clear_writer, "OPERATION_TIPS/menu_clear"},
        {ui->action_clear_version, "OPERATION_TIPS/menu_clear_version"},
        {ui->action_about, "OPERATION_TIPS/menu_about"},
        {ui->action_help, "OPERATION_TIPS/menu_usr_help"},
        {ui->action_view_update, "OPERATION_TIPS/menu_updata"},
        {ui->action_confige_file, "OPERATION_TIPS/menu_config_file"},
        {ui->actionv4_1, "OPERATION_TIPS/menu_hardware_v401"},
        {ui->action_testing_vpp, "OPERATION_TIPS/menu_testing_vpp"},
        {ui->actionV824, "OPERATION_TIPS/menu_handler_mode"},
        {ui->action_normal_mode, "OPERATION_TIPS/menu_normal_mode"},
        {ui->action_ID, "OPERATION_TIPS/menu_chip_id"},
        {ui->action_read_pwd_file, "OPERATION_TIPS/menu_read_pwd_file"},
        {ui->action_view_log_msg, "OPERATION_TIPS/menu_view_log"},
        {ui->action_view_result, "OPERATION_TIPS/menu_view_result"},
        {ui->action_custom_data, "OPERATION_TIPS/menu_custom_data"},
        {ui->action_viewCustomData, "OPERATION_TIPS/menu_view_custom_data"},
    };
    for (const auto &a : actions)
        a.action->setText(text(a.key));
}

// Copies the texts pointer, the two paths and the language flag into the lambda, so the queued
// call reads these captured values and not m_files from the worker thread. The shared_ptr keeps
// the const texts alive for as long as the worker holds them.
void MainWindow::hand_worker_language()
{
    const std::shared_ptr<const Texts> texts = m_files.texts();
    const QString conf = m_files.paths().user_conf_file;
    const QString temp = m_files.paths().temp_dir;
    const bool english = m_files.english();
    thread_main *w = m_worker;
    // With a functor and a receiver living on another thread, invokeMethod queues the call to that
    // thread.
    QMetaObject::invokeMethod(w, [w, texts, conf, temp, english] { w->slot_set_language(texts, conf, temp, english); });
}

// Does nothing when the catalogue has no problem. Otherwise it asks whether to restore, and a
// refusal only prints the problem in red.
void MainWindow::check_catalogue()
{
    const QString problem = m_files.catalogue_problem();
    if (problem.isEmpty())
        return;
    const auto answer = show_message(QMessageBox::Warning, text("MESSAGEBOX/catalogue_title"),
                                     problem + QLatin1Char('\n') + text("MESSAGEBOX/catalogue_restore"),
                                     QMessageBox::Yes | QMessageBox::No, this);
    // Closing the box counts as a refusal.
    if (answer != QMessageBox::Yes) {
        slot_print_msg(problem, Qt::red);
        return;
    }
    // The problem is checked again after the restore, so a restore that fails and one that still
    // leaves a problem are both reported, with the master chip file's path.
    if (!m_files.restore_catalogue() || !m_files.catalogue_problem().isEmpty())
        slot_print_msg(text("OPERATION_TIPS/catalogue_not_restored").arg(m_files.paths().master_chip_file) +
                           QLatin1Char(' ') + m_files.catalogue_problem(),
                       Qt::red);
}

void MainWindow::slot_init()
{
    for (const QString &warning : m_files.warnings())
        slot_print_msg(warning, Qt::red);
    check_catalogue();
    // Signals are blocked while the list is refilled and parked at index -1. Handlers then see
    // only the final change: with a saved index of 3 they get one change, from -1 to 3, and with a
    // saved index of -1 they get none.
    ui->comboBox_chip->blockSignals(true);
    ui->comboBox_chip->clear();
    ui->comboBox_chip->addItems(m_files.chip_names());
    ui->comboBox_chip->setCurrentIndex(-1);
    ui->comboBox_chip->blockSignals(false);
    ui->comboBox_chip->setCurrentIndex(m_files.saved_chip_index());

    // Created and installed only once, even if slot_init runs again.
    if (!m_event_filter) {
        m_event_filter = new MyEventFilter;
        ui->comboBox_chip->installEventFilter(m_event_filter);
    }

    // Level 1 sets the handler-mode marks; every other level hides the service actions instead.
    if (login_flags.service_level == 1) {
        m_handler_mode = false;
        ui->action_normal_mode->setChecked(false);
        ui->actionV824->setChecked(true);
    } else {
        for (QAction *a : {ui->action_ID, ui->action_read_pwd_file, ui->action_view_log_msg, ui->actionV824,
                           ui->action_normal_mode, ui->action_testing_vpp})
            a->setVisible(false);
    }

    // The login mode decides the stored update-prompt setting, overriding what the constructor
    // read: line mode stores 0 and greys the update actions, and any other mode stores 1.
    const bool line_mode = login_flags.login_mode == LINE_MODE;
    m_files.user_conf().setValue(QStringLiteral("MainSetting/soft_update"), line_mode ? 0 : 1);
    m_update_prompt = m_files.user_conf().value(QStringLiteral("MainSetting/soft_update")).toUInt() != 0;
    ui->action_tip_update->setChecked(m_update_prompt);
    ui->action_no_tip->setChecked(!m_update_prompt);
    for (QAction *a : {ui->action_view_update, ui->action_no_tip, ui->action_tip_update})
        a->setEnabled(!line_mode);

    m_key = stored_file_key(m_files.user_conf());

    // Outside line mode, 1 has just been stored, so m_update_prompt is true here and the check
    // runs whenever the mode is not line mode.
    if (!line_mode && m_update_prompt)
        emit signal_view_update();

    // Config users lose the web, encryption and decrypt actions; all other users lose the
    // config-file action.
    if (login_flags.config_user) {
        for (QAction *a : {ui->action_web_files, ui->action_file_encryption, ui->action_decrypt})
            a->setVisible(false);
    } else {
        ui->action_confige_file->setVisible(false);
    }
}

// setTextColor applies to text appended afterwards, so each message keeps its own colour.
void MainWindow::slot_print_msg(QString msg, QColor color)
{
    ui->textEdit_output_msg->setTextColor(color);
    ui->textEdit_output_msg->append(msg);
    // Keeps the newest line in view.
    m_output_scroll->setValue(m_output_scroll->maximum());
}

// Messages without a colour print in black.
void MainWindow::slot_print_msg(QString msg)
{
    slot_print_msg(msg, Qt::black);
}

void MainWindow::slot_input_files_msg(QString msg)
{
    ui->textEdit_files_msg->setText(msg);
}

void MainWindow::slot_progress_bar_start()
{
    ui->progressBar_main->setValue(0);
    ui->progressBar_main->hide();
}

// Any call shows the bar. A value of 100 hides it again at once, so a finished task leaves no full
// bar on screen.
void MainWindow::slot_progress_bar_set_value(int value)
{
    ui->progressBar_main->show();
    ui->progressBar_main->setValue(value);
    if (value == 100)
        ui->progressBar_main->hide();
}

// Busy mode: true shows the bar and lets the timer step it every 100 ms; false stops the timer and
// hides the bar. Either call resets the counter.
void MainWindow::slot_progress_bar(bool flag)
{
    m_progress_timer.setInterval(100);
    m_progress_counter = 0;
    if (flag) {
        ui->progressBar_main->show();
        m_progress_timer.start();
    } else {
        m_progress_timer.stop();
        ui->progressBar_main->hide();
    }
}

// Shows the bar without starting the timer, so its value comes from slot_progress_bar_value. False
// stops the timer and hides the bar, as in slot_progress_bar.
void MainWindow::slot_progress_bar_notimer(bool flag)
{
    m_progress_timer.setInterval(100);
    m_progress_counter = 0;
    if (flag) {
        ui->progressBar_main->show();
    } else {
        m_progress_timer.stop();
        ui->progressBar_main->hide();
    }
}

void MainWindow::slot_progress_bar_value(int value)
{
    ui->progressBar_main->setValue(value);
}

// Steps by 4 and wraps from 100 back to 4: 0, 4, ... 96, 100, 4. That makes 25 steps per sweep, or
// 2.5 s at the 100 ms interval. The wrap needs the counter to land exactly on 100, which it does
// because it starts at 0 and moves in steps of 4.
void MainWindow::slot_progress_bar_timer()
{
    m_progress_counter = m_progress_counter == 100 ? 4 : m_progress_counter + 4;
    ui->progressBar_main->setValue(m_progress_counter);
}

// The worker's own permission, kept apart from the pending count.
void MainWindow::slot_control_enable(bool flag)
{
    m_worker_allows_controls = flag;
    apply_control_state();
}

// Runs at the emit through the direct connections made in connect_worker, before the worker sees
// the request.
void MainWindow::slot_request_started()
{
    ++m_requests_pending;
    apply_control_state();
}

// A finish that arrives with nothing pending leaves the count at zero.
void MainWindow::slot_request_finished()
{
    if (m_requests_pending > 0)
        --m_requests_pending;
    apply_control_state();
}

// The controls are enabled only when the worker allows them and no request is outstanding. With
// two requests pending and one finished, the count is 1 and they stay off.
void MainWindow::apply_control_state()
{
    const bool on = m_worker_allows_controls && m_requests_pending == 0;
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->pushButton_download_to_burner, ui->pushButton_verify_burner, ui->pushButton_view_custom_data,
             ui->pushButton_view_buffer, ui->pushButton_key, ui->pushButton_clear, ui->pushButton_about,
             ui->pushButton_exit, ui->menu_file, ui->menu_H, ui->menu_set, ui->menu_tool, ui->comboBox_chip})
        w->setEnabled(on);
}

// m_files switches first, so the chip description, the worker hand-off and apply_window_texts all
// read the new language.
void MainWindow::switch_language(bool english)
{
    m_files.set_english(english);
    use_qt_language(english);
    ui->action_english->setChecked(english);
    ui->action_chinese->setChecked(!english);
    show_chip_description();
    hand_worker_language();
    apply_window_texts();
}

void MainWindow::on_action_chinese_triggered()
{
    switch_language(false);
}

void MainWindow::on_action_english_triggered()
{
    switch_language(true);
}

// Keeps the flag, the stored setting and both marks in step.
void MainWindow::set_update_prompt(bool on)
{
    m_update_prompt = on;
    // Stored as 1 or 0, the form that the constructor and slot_init read back with toUInt.
    m_files.user_conf().setValue(QStringLiteral("MainSetting/soft_update"), on ? 1 : 0);
    ui->action_tip_update->setChecked(on);
    ui->action_no_tip->setChecked(!on);
}

void MainWindow::on_action_no_tip_triggered()
{
    set_update_prompt(false);
}

void MainWindow::on_action_tip_update_triggered()
{
    set_update_prompt(true);
}

void MainWindow::on_actionV824_triggered()
{
    m_handler_mode = true;
    show_handler_mode_marks(ui->actionV824, ui->action_normal_mode);
}

void MainWindow::on_action_normal_mode_triggered()
{
    m_handler_mode = false;
    show_handler_mode_marks(ui->action_normal_mode, ui->actionV824);
}

void MainWindow::show_handler_mode_marks(QAction *chosen, QAction *other)
{
    // At service level 1 the pair acts as radio marks: the chosen entry is checked and the other
    // cleared.
    if (login_flags.service_level == 1) {
        chosen->setChecked(true);
        other->setChecked(false);
        return;
    }
    // Below the service level the marks do not follow the mode; Qt toggled the chosen
    // entry's mark before this slot ran.
    chosen->setChecked(!chosen->isChecked());
}

void MainWindow::on_action_connect_triggered()
{
    emit signal_connect();
}

// Flips the member rather than reading the action's own toggle, then sets the mark to match, so
// the mark, the member and the stored setting agree.
void MainWindow::on_action_auto_connect_triggered()
{
    m_auto_connect = !m_auto_connect;
    ui->action_auto_connect->setChecked(m_auto_connect);
    m_files.user_conf().setValue(QStringLiteral("MainSetting/auto_connect"), m_auto_connect ? 1 : 0);
}

void MainWindow::on_actionv4_1_triggered()
{
    emit signal_fir_version(m_fir_version_data);
}

void MainWindow::on_action_clear_version_triggered()
{
    emit signal_clear_fir_version();
}

// Both the flag and the request are queued to the same receiver from this thread, so they arrive
// in order and the flag is already set when the update request runs.
void MainWindow::on_action_fam_update_triggered()
{
    thread_main *w = m_worker;
    QMetaObject::invokeMethod(w, [w] { w->slot_set_firmware_update_needed(true); });
    emit signal_firmware_update();
}

// A No or a closed box changes nothing. Otherwise the user's copies are replaced and a new
// instance is started before this one quits.
void MainWindow::on_action_reset_triggered()
{
    const auto answer = show_message(QMessageBox::Question, text("MESSAGEBOX/resetting"),
                                     text("MESSAGEBOX/tip_reset"), QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    replace_user_copies(m_files.paths());
    restart_program();
    QCoreApplication::quit();
}

void MainWindow::on_action_help_triggered()
{
    // The manual is chosen by the current language, from the Doc folder of the program directory.
    const QString manual = m_files.paths().program_dir +
                           (m_files.english() ? QStringLiteral("/Doc/Instructions for using Ombrel burner.pdf")
                                              : QStringLiteral("/Doc/Ombrel烧录器使用说明.pdf"));
    // Without a viewer the desktop opens nothing and says nothing, so the pane does.
    if (!QFileInfo(manual).isFile())
        slot_print_msg(text("OPERATION_TIPS/manual_missing").arg(manual), Qt::red);
    else if (!open_document(manual))
        slot_print_msg(text("OPERATION_TIPS/manual_not_opened").arg(manual), Qt::red);
}

// The dialog is a local, so the signal_about connection goes away when it is destroyed at the end
// of this call.
void MainWindow::show_about_box()
{
    Dialog_about about(m_files);
    // Removes the title bar's help button.
    about.setWindowFlags(about.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(this, &MainWindow::signal_about, &about, &Dialog_about::init);
    // Both objects live on the GUI thread, so init runs at this emit, and the texts are in place
    // before the size is measured.
    emit signal_about();
    // Fixed at the size its contents need, so that the banner is never cut.
    about.setFixedSize(about.sizeHint().expandedTo(about.size()));
    exec_dialog(about);
}

void MainWindow::on_action_about_triggered()
{
    show_about_box();
}

void MainWindow::on_pushButton_about_clicked()
{
    show_about_box();
}

// Raised before the check is requested and never cleared here.
void MainWindow::on_action_view_update_triggered()
{
    m_manual_update_check = true;
    emit signal_view_update();
}

void MainWindow::on_action_clear_writer_triggered()
{
    emit signal_clear_writer();
}

void MainWindow::on_pushButton_view_custom_data_clicked()
{
    emit signal_view_custom_data();
}

void MainWindow::on_pushButton_clear_clicked()
{
    ui->textEdit_output_msg->clear();
}

// Shows the interface picture as a non-modal window, fixed at its current size and without the
// help button. The window can stay open beside the main one.
void MainWindow::on_pushButton_exit_clicked()
{
    m_interface_description.setFixedSize(m_interface_description.size());
    m_interface_description.setWindowFlags(m_interface_description.windowFlags() &
                                           ~Qt::WindowContextHelpButtonHint);
    m_interface_description.show();
}

// Closes the other windows first, then lets the main window close.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // The interface picture and any other window of the program would keep it running
    // after the main window is gone.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The main window itself and hidden windows are skipped.
        if (top != this && top->isVisible())
            top->close();
    }
    QMainWindow::closeEvent(event);
}

// Every operating button gets the same treatment in both languages, using the texts of each
// language rather than only the current one.
void MainWindow::fit_buttons_to_both_languages()
{
    // The operating column keeps one width in both languages, wide enough for the longer
    // text with room for the rounded corners.
    const std::shared_ptr<const Texts> texts[] = {m_files.texts_of(false), m_files.texts_of(true)};
    for (const OperatingButton &b : operating_buttons) {
        QPushButton *button = ui->*b.button;
        // Starts from the form's minimum, so fitting never narrows a button.
        int width = button->minimumWidth();
        for (const auto &t : texts)
            width = qMax(width, button->fontMetrics().horizontalAdvance(t->text(QLatin1String(b.key))) + 24);
        button->setMinimumWidth(width);
    }
}

// Clears the log first, so the input-type error is the only line shown.
void MainWindow::slot_change_input_file()
{
    ui->textEdit_output_msg->clear();
    slot_print_msg(text("LOGIN/file_type_input_error"), Qt::red);
}

// The worker reports update messages here; the window shows them elsewhere.
void MainWindow::slot_update_msg_data(QString) {}
