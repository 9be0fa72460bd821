#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "link/frames.h"
#include "link/usb.h"

struct ChipSettings;

// Filled by an operation before begin_operation or begin_transfer; big-endian. For
// chip type 1 a 16-bit value goes high byte in byte 1, low byte in byte 3.
struct CommandHeader {
    unsigned char address[4] = {0, 0, 0, 0};
    unsigned char byte_sum[4] = {0, 0, 0, 0};
    unsigned char command = 0;
    unsigned char operate = 0;
};

// What the last connection learnt about the programmer.
struct ProgrammerState {
    int firmware_version = 0;            // major * 100 + minor
    int hardware_version = 0;            // major * 100 + minor, 0xFFFF = not set
    int firmware_kind = 0;               // 1 = OTP family firmware, 2 = flash families
    bool firmware_update_needed = false; // too old, or the operator asked for an update
};

// The worker's side of the programmer link: the USB pipe, the command header, the
// programmer state, and the opening sequences that every programming operation starts
// with. Each failed step reports its one message key and ends the sequence; nothing is
// retried and the device stays open. The chip is the worker's own copy, read when a step
// runs.
class ProgrammerLink {
public:
    using Reporter = std::function<void(const QString &key, const QColor &colour)>;

    ProgrammerLink(const ChipSettings &chip, Reporter report);

    USB &usb() { return m_usb; }
    CommandHeader &header() { return m_header; }
    ProgrammerState &state() { return m_state; }
    const ProgrammerState &state() const { return m_state; }
    const ChipSettings &chip() const { return m_chip; }

    bool send_host_version();
    bool begin_operation(unsigned char command, unsigned char operate);
    bool begin_transfer(unsigned char command, unsigned char operate);
    bool check_chip_id();

    // Reports key in colour and returns false, so that a failed step ends in one line.
    bool fail(const QString &key, const QColor &colour);

private:
    bool select_target(unsigned char command, const QColor &colour);
    bool select_operate(unsigned char operate, const QColor &colour);
    bool send_vpp(int code);
    bool send_chip_name();
    bool send_start();
    bool send_frames(FrameLayout layout);
    bool custom_data_handshake();

    const ChipSettings &m_chip;
    Reporter m_report;
    USB m_usb;
    CommandHeader m_header;
    ProgrammerState m_state;
};
