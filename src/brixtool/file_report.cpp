/*
 * Turns a HEX file load into what the dialogs show: a file-name filter, log lines for each read
 * result, and a dump of the loaded areas.
 */
#include "brixtool/file_report.h"

#include <QFileInfo>

#include "brixtool/file_operate.h"
#include "brixtool/hex_dump.h"
#include "brixtool/log_colours.h"

bool is_hex_file_name(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("hex") || suffix == QLatin1String("ihex");
}

QList<LogLine> load_report(const FileOperate &file, int result)
{
    switch (result) {
    case FileOperate::success:
        // The address and check lines end with a lone "\r", which the log turns into a new line;
        // the check value prints in decimal.
        return {
            {QStringLiteral("文件导入成功\r\n"), log_colour::success},
            {QString::asprintf("起始地址：0x%04X\r", file.program.start), log_colour::success},
            {QString::asprintf("末尾地址：0x%04X\r", file.program.end), log_colour::success},
            {QString::asprintf("校验码为:%d\r", file.check_value()), log_colour::success},
        };
    case FileOperate::cannot_open:
        return {{QStringLiteral("\r\n文件不存在或不能打开!\r\n"), log_colour::error}};
    case FileOperate::address_error:
        return {{QStringLiteral("\r\n文件地址超出范围!\r\n"), log_colour::error}};
    // format_error and any unknown result share this message.
    default:
        return {{QStringLiteral("\r\n文件格式错误!\r\n"), log_colour::error}};
    }
}

QString loaded_dump(const FileOperate &file)
{
    QString out;
    // An area with nothing loaded is skipped; each dump starts at the absolute address of the
    // area's first loaded byte.
    for (const MemoryArea *area : {&file.program, &file.nvr})
        if (area->loaded())
            out += hex_dump(area->base + area->start, area->loaded_bytes());
    return out;
}
