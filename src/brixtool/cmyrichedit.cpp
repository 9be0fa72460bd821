/*
 * Backs the coloured log. append() normalises line ends, inserts the text at the document's end in
 * its colour at 10 points, and scrolls to the bottom. A double click clears everything before the
 * base class handles the click.
 */
#include "brixtool/cmyrichedit.h"

#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>

CMYRICHEdit::CMYRICHEdit(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &CMYRICHEdit::signal_thumb_released);
}

void CMYRICHEdit::append(const QColor &colour, const QString &text)
{
    QString lines = text;
    // Replacing "\r\n" first matters: "a\r\nb" becomes "a\nb", while replacing the lone '\r' first
    // would give "a\n\nb", an extra empty line.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontPointSize(10);
    cursor.insertText(lines, format);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CMYRICHEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    clear();
    QTextEdit::mouseDoubleClickEvent(event);
}
