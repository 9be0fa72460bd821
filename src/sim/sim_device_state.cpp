/*
 * Builds the emulated programmer's starting state from its configuration and encodes the 16-byte
 * status record: seven big-endian 16-bit fields, then the VPP fault byte and the firmware kind.
 */
#include "sim/sim_device_state.h"

#include "sim/sim_bytes.h"
#include "sim/sim_family.h"

SimDeviceState initial_device_state(const SimConfig &config)
{
    SimDeviceState s;
    s.status = config.status;
    // A chip type of SIM_FOLLOW_HOST starts the programmer on the first flash family.
    s.family = config.chip_type == SIM_FOLLOW_HOST ? SIM_FIRST_FLASH_FAMILY : config.chip_type;
    s.chip_id = config.chip_id;
    return s;
}

QByteArray sim_status_record(const SimDeviceState &state, uint8_t query)
{
    const SimStatus &s = state.status;
    const uint8_t otp_query = 0x92;
    // When the firmware kind follows the host, query 0x92 reports the OTP family's kind and any
    // other query reports the first flash family's.
    const int kind = s.firmware_kind == SIM_FOLLOW_HOST ? sim_firmware_kind_of(query == otp_query ? SIM_OTP_FAMILY
                                                                                               : SIM_FIRST_FLASH_FAMILY)
                                                        : s.firmware_kind;
    QByteArray r;
    sim_put16(r, s.vpp1);
    sim_put16(r, s.vpp2);
    sim_put16(r, s.vpp3);
    sim_put16(r, s.vdd);
    sim_put16(r, s.firmware_version);
    sim_put16(r, uint16_t(s.temperature));
    sim_put16(r, s.hardware_version);
    r.append(char(s.vpp_fault));
    r.append(char(kind));
    return r;
}
