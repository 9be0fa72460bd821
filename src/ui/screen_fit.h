#pragma once

class QSize;
class QWidget;

// Resizes a top-level window to the size it wants, but never beyond the screen's available
// area less room for the window's title bar.
void resize_within_screen(QWidget *window, const QSize &wanted);
