#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class USB;

// The programmer's firmware update from BrixTool: the firmware file read with FileOperate,
// its program bytes sent as 16-bit words (the byte at the even offset is the low byte),
// each as high byte, low byte and the bit count of both.
using FirmwarePrint = std::function<void(const QString &text, const QColor &colour)>;

// settle_ms: the pause before the first byte, which the programmer needs after the
// dialog's last command. Returns true when the programmer acknowledged the end.
bool firmware_update(USB &usb, const QString &firmware_path, int settle_ms, const FirmwarePrint &print);

// The firmware file beside the program: "../Firmware/Firmware.hex" from its directory.
QString firmware_path(const QString &program_dir);

// Runs one update in the thread it was moved to; the dialog does not touch the USB object
// between signal_run and signal_finished.
class FirmwareUpdater : public QObject {
    Q_OBJECT
public:
    FirmwareUpdater(USB &usb, QString path, int settle_ms);

public slots:
    void slot_run();

signals:
    void signal_print(QString text, QColor colour);
    void signal_finished(bool ok);

private:
    USB &m_usb;
    QString m_path;
    int m_settle_ms;
};
