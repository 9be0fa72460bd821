// Opening a local program file from the file menu.
#include "app/mainwindow.h"

#include <QFileInfo>

#include "ui/prompts.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "image/local_file_kind.h"
#include "login/login_flags.h"

void MainWindow::on_action_local_files_triggered()
{
    // The configuration role opens configuration packages here.
    if (login_flags.config_user) {
        import_package();
        return;
    }
    m_offline_file_type = char(FileSource::local);
    m_package.reset();
    if (m_file_open_Qdir_last.isEmpty())
        m_file_open_Qdir_last = m_files.paths().program_dir;
    const LocalFileKind kind = local_file_kind(current_chip.chip_type);
    const QString path = ask_open_file(this, text("OPERATION_TIPS/local_file"), m_file_open_Qdir_last, kind.filter);
    if (path.isEmpty()) {
        main_image.state = IMAGE_NOT_LOADED;
        return;
    }
    const QFileInfo file(path);
    m_file_path = path;
    m_file_type = file.suffix();
    m_file_open_Qdir_last = file.absolutePath();
    emit signal_local_files(path, kind.type);
}
