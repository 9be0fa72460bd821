/*
 * Maps each report kind to its line colour, and tells an error line by comparing its colour with
 * the error colour.
 */
#include "config/report_colours.h"

QColor report_colour(ReportKind kind)
{
    switch (kind) {
    case ReportKind::error:
        return QColor(Qt::red);
    case ReportKind::path:
        return QColor(128, 128, 128, 255);
    case ReportKind::highlight:
        // An HSV colour: QColor equality also compares the colour spec, so this red never equals
        // the RGB error red.
        return QColor::fromHsv(0, 255, 255);
    case ReportKind::progress:
        break;
    }
    return QColor(Qt::black);
}

bool is_error_line(const QColor &colour)
{
    return colour == report_colour(ReportKind::error);
}
