#include "config/texts.h"

#include <QSettings>

QString msg_text(const QSettings *texts, const QString &key)
{
    if (!texts)
        return QString();
    return texts->value(key).toString();
}
