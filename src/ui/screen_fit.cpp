#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The window manager's title bar and frame lie outside the widget's own size.
constexpr int title_bar_allowance = 40;

} // namespace

void resize_within_screen(QWidget *window, const QSize &wanted)
{
    QSize size = wanted;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() - QSize(0, title_bar_allowance));
    window->resize(size.expandedTo(window->minimumSizeHint()));
}
