#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Every INI file of the program is read and written through QSettings in INI format
// with the UTF-8 codec, so that Chinese texts survive a round trip.
std::unique_ptr<QSettings> open_ini(const QString &path);

// The text of a key as written in the file. QSettings splits a value at unquoted commas
// into a list; this joins it back.
QString setting_text(const QSettings &settings, const QString &key);
