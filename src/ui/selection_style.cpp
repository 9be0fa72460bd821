/*
 * Sets the application's style sheet, replacing any sheet set on the application before, to
 * white-on-blue selection for menus and item views.
 */
#include "ui/selection_style.h"

#include <QApplication>

void use_readable_selection()
{
    qApp->setStyleSheet(
        QStringLiteral("QMenu::item:selected {background-color: rgb(5,101,255); color: white;}"
                       "QAbstractItemView {selection-background-color: rgb(5,101,255); selection-color: white;}"));
}
