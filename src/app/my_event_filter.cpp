/*
 * Swallows every wheel event sent to the object it is installed on and passes all other events on
 * to QObject.
 */
#include "app/my_event_filter.h"

#include <QEvent>

bool MyEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel)
        return true;
    return QObject::eventFilter(watched, event);
}
