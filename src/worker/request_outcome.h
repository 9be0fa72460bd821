#pragma once

#include <QMetaType>

// How a request to the worker ended, whatever colours its lines had: a caller (the
// command line's exit status) reads this, never the report. A later, worse outcome of a
// nested request wins.
enum class RequestOutcome {
    succeeded,
    failed,  // the programmer, the link or a file let the operation down
    refused, // the request's input was refused before anything was sent
};
Q_DECLARE_METATYPE(RequestOutcome)
