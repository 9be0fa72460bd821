#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What the emulated programmer reports and how it misbehaves. Programs read it from the
// INI file named in OMBREL_SIM (see programmer_sim.h for every key); tests set it directly.

// The 16-byte record of the status query.
struct SimStatus {
    uint16_t vpp1 = 650;             // hundredths of a volt
    uint16_t vpp2 = 900;
    uint16_t vpp3 = 1250;
    uint16_t vdd = 500;
    uint16_t firmware_version = 412; // major * 100 + minor
    int16_t temperature = 0x1980;    // 8.8 fixed point, degrees Celsius (25.5)
    uint16_t hardware_version = 109; // 0xFFFF = not set
    uint8_t vpp_fault = 0;           // 0xFE = programming voltage faulty
    uint8_t firmware_kind = 1;       // 1 = OTP family firmware, 2 = flash families
};

enum class SimFaultKind {
    none,
    silence,     // the reply is not sent
    byte,        // the reply is replaced by one given byte (0x55 refusal, 0xAA encrypted, garbage)
    short_reply, // the last byte of the reply is missing
    unplug,      // the device disappears after it has received a number of bytes
};

// One injected fault, fired once: at the N-th reply (counted from 1) or at the first reply
// of a named step, whichever is given.
struct SimFault {
    SimFaultKind kind = SimFaultKind::none;
    int exchange = 0;        // 0 = not by number
    QString step;            // empty = not by name
    uint8_t byte = 0;
    int64_t unplug_after = 0; // bytes received from the host before the device disappears
};

struct SimConfig {
    SimStatus status;
    int index = 0;             // the D2XX device index (0 to 4) at which the programmer answers
    uint16_t chip_id = 0x1234; // the ID of the chip in the socket, sent as ID high, ID low, 0x00
    int chip_type = 2;         // the chip family the programmer serves (its extra acknowledgements)
    uint8_t custom_data_reply = 0x00; // first byte of the custom-data handshake (0x01 = refused)
    uint8_t operate_reply = 0x88;     // answer to the operate byte: 0x55 refuses, 0xAA = encrypted chip
    SimFault fault;
};

// Reads the INI file at path over the defaults. Values may be decimal or 0x-hexadecimal.
// Each key that is present but unusable is named in problems and keeps its default.
SimConfig load_sim_config(const QString &path, QStringList *problems);

// The step names a fault may name, in the order they occur in an exchange.
const QStringList &sim_step_names();
