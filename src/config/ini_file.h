#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Every INI file of the program is read and written through QSettings in INI format
// with the UTF-8 codec, so that Chinese texts survive a round trip.
std::unique_ptr<QSettings> open_ini(const QString &path);
