// The window's side of the firmware update prompt that the connection raises for a
// programmer with old firmware.
#include "app/dialog_tip.h"
#include "app/mainwindow.h"
#include "ui/prompts.h"

void MainWindow::slot_firmware_update_tip()
{
    Dialog_Tip tip(this);
    connect(this, &MainWindow::signal_tip_str, &tip, &Dialog_Tip::slot_tip_str);
    // The version of the protocol this program speaks (the host version frame 0x00 0x04).
    emit signal_tip_str(text("OPERATION_TIPS/fir_update") + QString::asprintf("V%d.%02d", 0, 4));
    if (exec_dialog(tip) == QDialog::Accepted)
        emit signal_firmware_update();
}
