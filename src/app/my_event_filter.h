#pragma once

#include <QObject>

// Installed on the chip list so that turning the mouse wheel never changes the chip.
class MyEventFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
