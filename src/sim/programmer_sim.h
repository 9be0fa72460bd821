#pragma once

// The programmer emulator: the device side of the byte protocol, run in process as a
// D2XX backend (sim_d2xx.h) so that every operation can be exercised without hardware.
//
// Configuration (programs: the INI file named in OMBREL_SIM; tests: SimConfig directly).
// Numbers are decimal or 0x-hexadecimal.
//   [status]  the 16-byte record of the status query (0x92 / 0x93)
//     vpp1, vpp2, vpp3, vdd  voltages in hundredths of a volt (defaults 650, 900, 1250, 500)
//     firmware_version       major * 100 + minor (default 412)
//     temperature            signed 16-bit 8.8 fixed point, integer degrees in the high
//                            byte: 0x1980 = 25.5 degrees (default), -384 = -1.5 degrees
//     hardware_version       major * 100 + minor, 0xFFFF = not set (default 109)
//     vpp_fault              0xFE = programming voltage faulty (default 0)
//     firmware_kind          1 = OTP firmware, 2 = flash firmware, other = neither (default 1)
//   [device]
//     index                  which D2XX index 0 to 4 answers; the others are absent (default 0)
//     chip_id                16-bit ID of the chip in the socket (default 0x1234)
//     chip_type              chip family the programmer serves; the families with extra
//                            acknowledgements (4 to 10) get them (default 2)
//     custom_data_reply      first byte of the custom-data handshake, 0x01 = no custom
//                            data left (default 0)
//     operate_reply          answer to the operate byte: 0x55 refuses the operation, 0xAA
//                            reports an encrypted chip and ends the exchange; any other
//                            byte goes on (default 0x88)
//   [fault]   one injected fault, fired once
//     kind                   none, silence (reply not sent), byte (reply replaced by one
//                            byte), short (last reply byte missing), unplug
//     exchange               fires at the N-th reply, counted from 1 since start
//     step                   or at the first reply of a named step: hello, status,
//                            status_data (the 16-byte record), select,
//                            select_ack, operate, vpp, chip_name, id_start, read_id,
//                            id_data, id_end, start, address, byte_sum, custom_data,
//                            operate_ack; BrixTool's exchanges (brix_device.h): brix_hello,
//                            brix_command, brix_params, brix_address, brix_data,
//                            brix_header, brix_image, fw_command, fw_start, fw_write,
//                            fw_address, fw_count, fw_data, fw_end
//     byte                   the byte of kind byte: 0x55 refusal, 0xAA encrypted chip, ...
//     unplug_after           kind unplug: bytes received before the device disappears
// OMBREL_TRACE names a file that receives one line per D2XX call (sim_d2xx.h).
//
// Where the device side is not known, the emulator does the simplest thing consistent
// with the host: it stays silent on a byte it does not expect, answers a frame whose
// check byte is wrong with 0x55, and abandons an exchange (back to waiting for a command)
// when the host reads and nothing is left to answer, or after an injected fault; that is
// how a host that gave up a step meets an idle programmer at its next operation.
//
// A session whose first command is BrixTool's handshake 0xE4 belongs to the BrixTool device
// side (brix_device.h) until the device is opened again.

#include <QByteArray>
#include <QStringList>

#include <cstdint>

#include "config/chip_family.h"
#include "sim/brix_device.h"
#include "sim/sim_config.h"

class ProgrammerSim {
public:
    explicit ProgrammerSim(SimConfig config = SimConfig());

    SimConfig &config() { return m_config; }
    const SimConfig &config() const { return m_config; }

    // Bytes written by the host. Returns how many the device took before it disappeared
    // (all of them while it is plugged in).
    int64_t receive(const unsigned char *data, int64_t n);
    // Takes up to n bytes of the pending reply.
    int64_t take(unsigned char *out, int64_t n);
    int64_t pending() const { return m_output.size(); }
    // The host read and nothing was left to answer: the exchange is over.
    void host_gave_up();
    // The device was opened: pending replies are dropped and a new session begins.
    void start_session();
    // The host emptied its buffers: no half-received command survives.
    void purge_input() { m_state = State::idle; }
    void purge_output() { m_output.clear(); }

    bool plugged() const { return m_plugged; }
    void plug();

    // Every byte the host sent, and the step names of the replies given, in order
    // (faulted replies included).
    const QByteArray &received() const { return m_received; }
    const QStringList &reply_steps() const { return m_reply_steps; }
    // The programmer's own record of the last exchange, for checks.
    uint16_t host_version() const { return m_host_version; }
    QByteArray chip_name() const { return m_op.chip_name; }
    uint8_t vpp_code() const { return m_op.vpp; }
    uint32_t address() const { return m_op.address; }
    uint32_t byte_sum() const { return m_op.byte_sum; }
    int operations_opened() const { return m_operations_opened; }
    BrixDevice &brix() { return m_brix; }

private:
    enum class State {
        idle,
        host_version,
        operate_first,
        vpp,
        after_vpp,
        chip_name,
        id_check,
        start_done,
        address,
        byte_sum,
        custom_data,
    };
    struct Operation {
        uint8_t command = 0;
        uint8_t operate = 0;
        uint8_t vpp = 0;
        QByteArray chip_name;
        bool short_frames = false;
        QByteArray frame;
        uint32_t address = 0;
        uint32_t byte_sum = 0;
    };

    void on_byte(uint8_t b);
    void on_idle(uint8_t b);
    void on_select(uint8_t command);
    void on_operate(uint8_t b);
    bool on_frame_byte(uint8_t b, const char *step, uint32_t *value);
    void open_data_phase();
    // Queues a reply; false when an injected fault took it over (the exchange is abandoned).
    bool reply(const char *step, const QByteArray &bytes);
    bool ack(const char *step) { return reply(step, QByteArray(1, char(0x88))); }
    QByteArray status_record() const;
    bool extra_acks() const { return chip_family(m_config.chip_type).extra_acks; }

    SimConfig m_config;
    State m_state = State::idle;
    Operation m_op;
    QByteArray m_output;
    QByteArray m_received;
    QStringList m_reply_steps;
    bool m_plugged = true;
    bool m_fault_fired = false;
    uint16_t m_host_version = 0;
    int m_operations_opened = 0;
    BrixDevice m_brix;
    bool m_brix_session = false;
};
