#include "ui/field_width.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

void fit_line_edit_to(QLineEdit *field, const QString &widest)
{
    // As QLineEdit sizes itself: the text, a margin of 2 on each side, the text margins
    // and one pixel for the cursor, then the style's frame around it.
    const QMargins margins = field->textMargins();
    const int text = field->fontMetrics().horizontalAdvance(widest) + 2 * 2 + margins.left() + margins.right() + 1;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QSize size =
        field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, field->sizeHint().height()), field);
    if (field->minimumWidth() < size.width())
        field->setMinimumWidth(size.width());
}
