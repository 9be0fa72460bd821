#pragma once

#include <QColor>

// The colours of the report lines that the worker prints and both programs show. Red is
// kept for failures alone, so that a reader of the lines can tell an error by its colour.
enum class ReportKind {
    progress,  // black: progress and report lines
    error,     // red: a failed step
    path,      // grey: file paths
    highlight, // looks red, but a distinct value that is not an error (the chosen chip)
};

QColor report_colour(ReportKind kind);

// True for the lines of failures, and for no highlighted line.
bool is_error_line(const QColor &colour);
