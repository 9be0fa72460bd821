#pragma once

#include <QByteArray>

#include <cstdint>

#include "sim/sim_config.h"
#include "sim/sim_stored_project.h"

// What the programmer learnt from the last opening sequence it accepted.
struct SimOpeningRecord {
    uint8_t command = 0;
    uint8_t operate = 0;
    uint8_t vpp = 0;
    QByteArray chip_name; // the 10 bytes of the chip-name frame, when one was sent
    uint32_t address = 0;
    uint32_t byte_sum = 0;
};

// What the emulated programmer keeps between exchanges, in one place. Operations that
// store a project (record area, program, counters, ...) keep their part here as well.
struct SimDeviceState {
    SimStatus status;
    int family = 2;       // the chip family served now (see SimConfig::chip_type)
    uint16_t chip_id = 0; // the chip in the socket
    uint16_t host_version = 0;
    SimOpeningRecord opening;
    int operations_opened = 0;
    // The stored project and the burn counters (kept in the storage file, when one is named).
    SimStoredProject project;
    // BrixTool's handshake 0xE4 puts the programmer in BrixTool's mode (sim/brix_device.h)
    // until the next hello 0xE0 or power-up.
    bool brix_session = false;
};

SimDeviceState initial_device_state(const SimConfig &config);

// The 16 bytes that follow the acknowledgement of the status query byte.
QByteArray sim_status_record(const SimDeviceState &state, uint8_t query);
