/*
 * Shows the main window only after the login dialog has been accepted.
 */
#include "app/startup.h"

#include "app/mainwindow.h"
#include "ui/prompts.h"

bool log_in_and_show(MainWindow &window, QDialog &login)
{
    // Removes the help button from the title bar before the dialog is shown modally.
    login.setWindowFlags(login.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (exec_dialog(login) != QDialog::Accepted)
        return false;
    // The window is initialised before it becomes visible.
    emit window.signal_init();
    window.show();
    return true;
}
