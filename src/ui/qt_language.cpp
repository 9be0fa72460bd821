/*
 * Loads Qt's Chinese translation once into a static translator. Each call removes it and
 * reinstalls it only for Chinese, so it is never installed twice.
 */
#include "ui/qt_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool use_qt_language(bool english)
{
    static QTranslator chinese;
    static const bool loaded =
        chinese.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    QCoreApplication::removeTranslator(&chinese);
    if (english)
        return true;
    return loaded && QCoreApplication::installTranslator(&chinese);
}
