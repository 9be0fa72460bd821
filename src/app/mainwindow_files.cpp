// Opening a local program file from the file menu, and the file dialog of every source.
#include "app/mainwindow.h"

#include <QFileInfo>

#include "ui/prompts.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "image/local_file_kind.h"
#include "login/login_flags.h"

// Starts in the last directory, or in the program directory before the first file. A cancel marks
// the main image not loaded and keeps the previous path, type and directory. A chosen file sets
// the path, its suffix as the type, and its absolute directory as the next start.
QString MainWindow::ask_source_file(const QString &caption, const QString &filter)
{
    if (m_file_open_Qdir_last.isEmpty())
        m_file_open_Qdir_last = m_files.paths().program_dir;
    const QString path = ask_open_file(this, caption, m_file_open_Qdir_last, filter);
    if (path.isEmpty()) {
        main_image.state = IMAGE_NOT_LOADED;
        return path;
    }
    const QFileInfo file(path);
    m_file_path = path;
    m_file_type = file.suffix();
    m_file_open_Qdir_last = file.absolutePath();
    return path;
}

void MainWindow::on_action_local_files_triggered()
{
    // The configuration role opens configuration packages here.
    if (login_flags.config_user) {
        import_package();
        return;
    }
    // Other roles pick a program file whose filter and type follow the chip type; the worker then
    // loads it.
    m_offline_file_type = char(FileSource::local);
    const LocalFileKind kind = local_file_kind(current_chip.chip_type);
    const QString path = ask_source_file(text("OPERATION_TIPS/local_file"), kind.filter);
    if (path.isEmpty())
        return;
    // A new program drops any imported package.
    m_package.reset();
    emit signal_local_files(path, kind.type);
}
