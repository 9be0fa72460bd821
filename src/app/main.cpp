#include <QApplication>
#include <QIcon>

#include "app/mainwindow.h"
#include "app/startup.h"
#include "config/user_paths.h"
#include "config/file_messages.h"
#include "ui/prompts.h"
#include "ui/pictures.h"
#include "backends/programmer_backends.h"
#include "config/ini_file.h"
#include "login/dialog_login.h"
#include "login/login_flags.h"
#include "platform/self_kill.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));
    ensure_pictures_loaded();
    const QIcon icon(QStringLiteral(":/res/logo-256.ico"));

    if (!ensure_home_folder()) {
        show_message(QMessageBox::Critical, QStringLiteral("Ombrel"),
                     no_home_text(QCoreApplication::applicationDirPath()), QMessageBox::Ok);
        return 1;
    }

    MainWindow window;
    QApplication::setWindowIcon(icon);
    // The worker opens no programmer before the first request, so the backend can be chosen
    // once the window has opened the settings that may extend the bridge list.
    QString problem;
    const QString usb_ids = setting_text(window.files().user_conf(), QStringLiteral("MainSetting/usb_ids"));
    if (!install_programmer(chosen_programmer(programmer_from_arguments(QCoreApplication::arguments())), usb_ids,
                            &problem)) {
        qCritical("%s", qPrintable(problem));
        return 2;
    }

    login_flags.login_mode = 0;
    Dialog_login login(window.files());

    QCoreApplication::setQuitLockEnabled(true);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
        // Settings first: the watcher may end the process before the window's teardown.
        window.sync_settings();
        start_self_kill(2000);
    }, Qt::DirectConnection);

    if (!log_in_and_show(window, login))
        return 0;
    return app.exec();
}
