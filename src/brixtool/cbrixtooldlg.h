#pragma once

#include <QDialog>
#include <QThread>
#include <QTimer>

#include <memory>

#include "brixtool/file_operate.h"
#include "brixtool/target_commands.h"
#include "brixtool/usb.h"

class QAction;

namespace Ui {
class CBrixToolDlg;
}

// The main dialog: the programmer over USB. Its commands run at once on the dialog's
// thread; only the firmware update runs in a thread of its own, while a timer keeps the
// progress bar moving and every command is held off.
class CBrixToolDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBrixToolDlg(const QString &program_dir, QWidget *parent = nullptr);
    ~CBrixToolDlg() override;

    // Tests take the pause before a firmware update away.
    void set_firmware_settle_ms(int ms) { m_settle_ms = ms; }
    bool updating() const { return m_updating; }
    QAction *action(const QString &object_name) const;

signals:
    // The firmware update ended and the controls are enabled again.
    void signal_firmware_update_finished(bool ok);

public slots:
    // The dialog stays open while the firmware update runs.
    void reject() override;

private slots:
    void slot_read();
    void slot_read_word();
    void slot_program_word();
    void slot_download();
    void slot_erase();
    void slot_open_files();
    void slot_connect();
    void slot_boot();
    void on_pushButton_firmware_update_clicked();
    void slot_firmware_print(QString text, QColor colour);
    void slot_firmware_finished(bool ok);
    void slot_progress_step();

private:
    void build_menu();
    TargetParams params() const;
    void show_report(const TargetReport &report);
    // The 16-bit address typed in the address field; false after logging why not.
    bool take_address(uint16_t *address);
    void set_controls_enabled(bool enabled);

    std::unique_ptr<Ui::CBrixToolDlg> ui;
    QString m_program_dir;
    USB m_usb;
    FileOperate m_file;
    bool m_updating = false;
    int m_settle_ms = 100;
    QThread *m_update_thread = nullptr;
    QTimer m_progress_timer;
};
