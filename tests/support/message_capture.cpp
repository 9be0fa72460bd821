/*
 * Records each message the worker emits through its QString and QColor print signal, then answers
 * questions about the recorded texts and colours.
 */
#include "support/message_capture.h"

#include "worker/thread_main.h"

MessageCapture::MessageCapture(thread_main *worker)
{
    connect(worker, qOverload<QString, QColor>(&thread_main::signal_print_msg), this,
            [this](const QString &text, const QColor &colour) { lines.append({text, colour}); });
}

QStringList MessageCapture::texts() const
{
    QStringList out;
    for (const Line &line : lines)
        out << line.text;
    return out;
}

int MessageCapture::count_in(const QColor &colour) const
{
    // Colours match only by QColor equality, so a near shade counts as different.
    int n = 0;
    for (const Line &line : lines)
        n += line.colour == colour ? 1 : 0;
    return n;
}
