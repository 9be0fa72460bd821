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
    // What firmware updates changed (kept in the storage file): the family firmware loaded
    // last, 1 OTP or 2 flash (0: none, the configured kind holds), and the main firmware
    // version the last main firmware update left (0: none, the configured version holds).
    uint8_t loaded_family = 0;
    uint16_t updated_firmware_version = 0;
    // The firmware the last updates brought, as the programmer took it from the wire.
    QByteArray family_firmware;
    QByteArray main_firmware;
    // A switch-over to a new family firmware was accepted: the main firmware's loader takes
    // the next command (sim_main_firmware.cpp).
    bool main_firmware_awaited = false;
};

SimDeviceState initial_device_state(const SimConfig &config);

// The firmware version the programmer runs: the one an update left, else the configured one.
uint16_t sim_firmware_version(const SimDeviceState &state);

// The 16 bytes that follow the acknowledgement of the status query byte.
QByteArray sim_status_record(const SimDeviceState &state, uint8_t query);
