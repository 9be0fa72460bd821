/*
 * Opens INI files as UTF-8 QSettings and rejoins comma-split values, so "a=1,2" reads back as
 * "1,2".
 */
#include "config/ini_file.h"

std::unique_ptr<QSettings> open_ini(const QString &path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

QString setting_text(const QSettings &settings, const QString &key)
{
    return settings.value(key).toStringList().join(QLatin1Char(','));
}
