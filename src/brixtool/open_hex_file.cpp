/*
 * Runs the open-file dialog, passes an accepted path to the file reader, and copies each line of
 * the load report, with its colour, into the log.
 */
#include "brixtool/open_hex_file.h"

#include "brixtool/brix_prompts.h"
#include "brixtool/cmyrichedit.h"
#include "brixtool/file_operate.h"
#include "brixtool/file_report.h"

int open_hex_file(QWidget *parent, FileOperate &file, CMYRICHEdit &log)
{
    const QString path = ask_open_file(parent, QStringLiteral("iHEX文件 (*.ihex);;HEX文件 (*.hex);;BIN文件 (*.bin);;"
                                                              "SDF文件 (*.sdf);;All Files (*.*)"));
    // The filter offers more types, but only names that pass is_hex_file_name are read.
    if (path.isEmpty() || !is_hex_file_name(path))
        return -1;
    const int result = file.read_file(path);
    for (const LogLine &line : load_report(file, result))
        log.append(line.colour, line.text);
    return result;
}
