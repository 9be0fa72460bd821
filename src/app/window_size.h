#pragma once

#include <QRect>
#include <QSize>

// The main window opens at 45 % of the screen's available width and height, but never
// below the form's own minimum: on a laptop screen 45 % of the height is less than the
// operating column needs, and a window that clips its buttons is of no use.
QSize initial_window_size(const QRect &available, const QSize &minimum);
