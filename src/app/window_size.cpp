/*
 * Sizes the main window from the screen, never smaller than the given minimum.
 */
#include "app/window_size.h"

#include <QtGlobal>

QSize initial_window_size(const QRect &available, const QSize &minimum)
{
    // For example, a 1920×1040 area gives 864×468, and expandedTo then raises each side to the
    // minimum where that is larger.
    return QSize(qRound(available.width() * 0.45), qRound(available.height() * 0.45)).expandedTo(minimum);
}
