#include "config/ini_file.h"

std::unique_ptr<QSettings> open_ini(const QString &path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}
