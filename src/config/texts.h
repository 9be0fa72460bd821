#pragma once

#include <QString>

class QSettings;

// Looks up a user-visible text by its "GROUP/name" key in the current language file.
// A missing file or key gives an empty text, never a crash.
QString msg_text(const QSettings *texts, const QString &key);
