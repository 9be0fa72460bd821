#pragma once

#include <QColor>
#include <QTextEdit>

// The coloured log of both dialogs: each line in its colour at a height of 10 points,
// scrolled into view as it comes; a double click clears the whole log.
class CMYRICHEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CMYRICHEdit(QWidget *parent = nullptr);

    // Appends text at the end; "\r\n" and a lone "\r" end a line.
    void append(const QColor &colour, const QString &text);

signals:
    // The operator let go of the scroll bar's thumb.
    void signal_thumb_released();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
