/*
 * Declares a QObject that subscribes to a thread_main's print signal and keeps every line with its
 * colour for tests to inspect.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class thread_main;

// Collects what the worker prints, in order.
class MessageCapture : public QObject {
    Q_OBJECT
public:
    struct Line {
        QString text;
        QColor colour;
    };
    explicit MessageCapture(thread_main *worker);

    QList<Line> lines;
    QStringList texts() const;
    int count_in(const QColor &colour) const;
};
