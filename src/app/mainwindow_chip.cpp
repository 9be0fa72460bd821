// Choosing the chip: loading its settings and telling the worker.
#include "app/mainwindow.h"

#include <QSettings>
#include <QSignalBlocker>

#include "config/chip_settings.h"
#include "login/login_flags.h"
#include "ui_mainwindow.h"
#include "worker/thread_main.h"

// An unknown name changes nothing but still clears m_restoring, so this call ends the restore
// phase whatever its outcome. During a restore, only the configuration role connects and saves the
// index, and the program file is not reloaded. On a later change, every role connects, saves the
// index and reloads the file.
void MainWindow::on_comboBox_chip_currentIndexChanged(const QString &name)
{
    ChipSettings chip;
    const bool found = m_files.load_chip(name, chip);
    if (found) {
        current_chip = chip;
        hand_worker_chip();
        show_chip_description();
    }
    const bool restoring = m_restoring;
    m_restoring = false;
    if (!found)
        return;
    const int index = ui->comboBox_chip->currentIndex();
    if (!restoring || login_flags.config_user) {
        emit signal_connect();
        m_files.save_chip_index(index);
    }
    if (!restoring)
        emit signal_change_input_file(m_file_path, m_file_type, current_chip.chip_type);
}

// Returns false and changes nothing when the name is missing from the list or its settings fail to
// load; otherwise the combo box's change handler does not run.
bool MainWindow::select_chip_quietly(const QString &name)
{
    const int index = m_files.chip_names().indexOf(name);
    ChipSettings chip;
    if (index < 0 || !m_files.load_chip(name, chip))
        return false;
    {
        // The blocker ends with this scope, so the combo box signals again right after the index
        // is set.
        const QSignalBlocker quiet(ui->comboBox_chip);
        ui->comboBox_chip->setCurrentIndex(index);
    }
    current_chip = chip;
    hand_worker_chip();
    show_chip_description();
    return true;
}

void MainWindow::show_chip_description()
{
    ui->textEdit_display_msg->setText(m_files.english() ? current_chip.Edescription : current_chip.description);
}

void MainWindow::slot_web_file_chip_nane(QString chip_name)
{
    // Only the chip type comes from the web file's model name. If the index below differs from the
    // current one, the combo box's change handler loads the full settings.
    current_chip.chip_type = chip_type_for_model(chip_name);
    hand_worker_chip();
    const int index = m_files.chip_names().indexOf(chip_name);
    if (index >= 0)
        ui->comboBox_chip->setCurrentIndex(index);
}

void MainWindow::hand_worker_chip()
{
    thread_main *w = m_worker;
    const ChipSettings chip = current_chip;
    // The chip is captured by value, so later changes to current_chip do not affect this call.
    QMetaObject::invokeMethod(w, [w, chip] { w->slot_set_chip(chip); });
}
