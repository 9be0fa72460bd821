/*
 * Starts the program: reads the user strings from the settings file, writes them straight back,
 * then runs the main dialog modally and returns its result.
 */
#include "brixtool/cbrixtoolapp.h"

#include <QCoreApplication>

#include "brixtool/cbrixtooldlg.h"
#include "brixtool/user_settings.h"

int CBrixToolApp::init_instance()
{
    program_dir = QCoreApplication::applicationDirPath();
    const QString settings = user_settings_path();
    user_strings = read_user_strings(settings);
    write_user_strings(settings, user_strings);
    CBrixToolDlg dialog(program_dir);
    return dialog.exec();
}
