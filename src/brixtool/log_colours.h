#pragma once

#include <QColor>

// The colours of BrixTool's log lines.
namespace log_colour {
inline const QColor success{0, 0, 0};
inline const QColor error{255, 0, 0};
inline const QColor dump{0xC0, 0xC0, 0xC0};
} // namespace log_colour
