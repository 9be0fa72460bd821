#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// What the emulated programmers report and how they misbehave. Programs read it from the
// INI file named in OMBREL_SIM; tests set it directly. Every key of the file:
//
//   [status]   the 16-byte record of the status query (0x92 / 0x93)
//     vpp1, vpp2, vpp3, vdd  voltages in hundredths of a volt (650, 900, 1250, 500)
//     firmware_version       major * 100 + minor (412)
//     temperature            signed 16-bit 8.8 fixed point, integer degrees in the high
//                            byte: 0x1980 = 25.5 degrees (default), -384 = -1.5 degrees
//     hardware_version       major * 100 + minor, 0xFFFF = not set (109)
//     vpp_fault              0xFE = programming voltage faulty (0)
//     firmware_kind          follow (default): the family firmware the host asks for,
//                            1 to a 0x92 query and 2 to a 0x93 query; or a fixed byte:
//                            1 = OTP firmware, 2 = flash firmware, other = suits no chip.
//                            A family firmware update replaces it with the family loaded
//     updated_firmware_version  the firmware version a main firmware update leaves,
//                            1 to 0xFFFF (412)
//   [device]
//     index                  D2XX index 0 to 4 of the first programmer (0); none = no
//                            programmer at any index
//     count                  programmers at index, index + 1, ... (1), each with its own
//                            serial number and state; faults act on the first one only
//     serials                the bridges' serial numbers, one per programmer in the order
//                            of their indices, separated by commas (OMBSIM0, OMBSIM1, ...
//                            after the given ones); printable, without spaces, at most 32
//                            characters; the same number twice stands for careless
//                            manufacturing. The emulated bridges sit on bus 1 at address
//                            index + 1
//     foreign                indices of bridges of some other device: they open, take
//                            every byte and never answer (none)
//     chip_id                16-bit ID of the chip in the socket (0x1234)
//     chip_type              follow (default): the family the host's bytes name (0x92:
//                            the OTP family 1; 0x93: a flash family, 2 until a family
//                            was named otherwise); or a fixed family 1 to 10, for tests
//                            of a host that does not match its programmer
//     custom_data_reply      first byte of the custom-data handshake, 0x01 = no custom
//                            data left (0)
//     operate_reply          answer to the operate byte: 0x55 refuses the operation, 0xAA
//                            reports an encrypted chip; both end the exchange; any other
//                            byte goes on (0x88)
//     idle_timeout_ms        the programmer's own recovery: in the middle of an exchange,
//                            a host byte that comes later than this after the programmer's
//                            last byte either way starts afresh, as a command (500)
//     storage                a file that keeps the programmer's memory (its stored
//                            project, burn counters and hardware version) between runs,
//                            relative to the working directory (none: the memory lasts as
//                            long as the emulator). It is read at start-up when it exists
//                            (a damaged file stops the start with a problem naming it),
//                            and written as a whole after every change; what it holds
//                            wins over status/hardware_version. Format:
//                            sim_storage_file.h. A list gives one file to each programmer
//                            in the order of their indices. A programmer with a file is one
//                            across processes: while one process has its bridge open,
//                            FILE.lock beside it is locked and another process's open is
//                            refused as a real bridge in use is; each open reads the file
//                            again, so that what another process stored is met
//     burns                  offline burns the programmer made since it last met a host:
//                            at start-up, after reading the storage, each enabled channel
//                            of the stored project burns this many chips (counters fall,
//                            custom data steps; sim_stored_project.h) (0)
//     corrupt                program offsets whose stored byte reads back inverted in a
//                            verification: offsets from the program's first byte in the
//                            image's byte order (16-bit chips: the low byte of a word at
//                            the even offset), separated by commas (none)
// burns and corrupt belong to the first programmer only, as a fault does.
//   [bridge]   the USB bridge in front of every programmer
//     latency_ms             latency timer, 1 to 255: a reply whose last USB packet is
//                            short waits this long in the bridge (16, the D2XX default;
//                            the libftdi backend sets 1 on real bridges)
//     speed                  full (default) or high: the profile that moves the virtual
//                            clock; the counters model both
//   [fault]    one injected fault, fired once, at a reply given by exchange or by step
//     kind                   none, silence (the reply is not sent), byte (the reply is
//                            replaced by one byte), short (the last reply byte is missing),
//                            late (the reply comes delay_ms later, so that a host that
//                            gave up meets it at its next step), write_stall (from this
//                            reply on the programmer takes no bytes for delay_ms; the
//                            bridge holds up to 128 of them, then takes none), io_error
//                            (the host's next D2XX call on the bridge fails, moving
//                            nothing, and the bridge stays usable), unplug (the programmer
//                            disappears after unplug_after bytes from the host)
//     exchange               the N-th reply since start, counted from 1
//     step                   or the first reply of a named step: hello, status,
//                            status_data (the 16-byte record), select, select_ack,
//                            operate, vpp, chip_name, id_start, read_id, id_data, id_end,
//                            start, address, byte_sum, custom_data, operate_ack;
//                            the burn counters: counters, counters_data; a download:
//                            record, end, firmware_length, firmware_end; its voice step:
//                            voice_record, voice_tail_command, voice_tail, voice_end; a
//                            verification: verify_record, record_area, program_data,
//                            verify_end; the stored-data check of the voice data:
//                            voice_check_record, voice_record_area, voice_check_data,
//                            voice_check_end (sim_download.cpp, sim_verify.cpp); a
//                            firmware update: firmware_header, family_end, switch_start,
//                            switch_confirm, switch_over (sim_firmware_update.cpp), its
//                            main firmware: main_select, main_mode, main_start,
//                            main_write, main_address, main_word_count, main_end
//                            (sim_main_firmware.cpp); clearing: clear, clear_confirm; the
//                            hardware version: hw_version; the custom data:
//                            custom_read_status, custom_read_kind, custom_read_data
//     byte                   kind byte: the byte sent (0x55 refusal, 0xAA encrypted chip,
//                            anything else garbage)
//     delay_ms               kinds late and write_stall: how long
//     unplug_after           kind unplug: bytes received before the programmer disappears
// Silence, byte and short end the programmer's exchange: it waits for a command again.
//
// Numbers are decimal (a leading zero is still decimal) or 0x hexadecimal. A file with an
// unknown section or key, a key given twice, a list where one value belongs, a value out
// of range, or a fault whose keys do not fit its kind is refused as a whole, and every
// problem names the file, the line, the key and the text as written.

constexpr int SIM_FOLLOW_HOST = -1; // chip_type and firmware_kind: follow what the host asks
constexpr int SIM_NO_DEVICE = -1;   // index: no programmer at any index

// The 16-byte record of the status query, and the programmer's family firmware.
struct SimStatus {
    uint16_t vpp1 = 650; // hundredths of a volt
    uint16_t vpp2 = 900;
    uint16_t vpp3 = 1250;
    uint16_t vdd = 500;
    uint16_t firmware_version = 412; // major * 100 + minor
    int16_t temperature = 0x1980;    // 8.8 fixed point, degrees Celsius (25.5)
    uint16_t hardware_version = 109; // 0xFFFF = not set
    uint8_t vpp_fault = 0;           // 0xFE = programming voltage faulty
    int firmware_kind = SIM_FOLLOW_HOST; // or the byte reported: 1 = OTP, 2 = flash
    uint16_t updated_firmware_version = 412; // what a main firmware update leaves
};

enum class SimFaultKind {
    none,
    silence,     // the reply is not sent
    byte,        // the reply is replaced by one given byte (0x55 refusal, 0xAA encrypted, garbage)
    short_reply, // the last byte of the reply is missing
    late,        // the reply arrives delay_ms later
    write_stall, // the programmer takes no bytes for delay_ms
    io_error,    // the host's next call on the bridge fails without unplugging it
    unplug,      // the device disappears after it has received a number of bytes
};

// One injected fault, fired once: at the N-th reply (counted from 1) or at the first reply
// of a named step.
struct SimFault {
    SimFaultKind kind = SimFaultKind::none;
    int exchange = 0;         // 0 = not by number
    QString step;             // empty = not by name
    uint8_t byte = 0;
    int64_t unplug_after = 0; // bytes received from the host before the device disappears
    int64_t delay_ms = 0;     // late and write_stall
};

enum class SimSpeed { full, high };

struct SimBridgeSettings {
    int latency_ms = 16;
    SimSpeed speed = SimSpeed::full;
};

struct SimConfig {
    SimStatus status;
    int index = 0;             // D2XX index (0 to 4) of the first programmer, or SIM_NO_DEVICE
    int count = 1;             // programmers at index, index + 1, ...
    QList<int> foreign;        // indices of bridges whose device never answers
    uint16_t chip_id = 0x1234; // the ID of the chip in the socket, sent as ID high, ID low, 0x00
    int chip_type = SIM_FOLLOW_HOST;  // the family served, or follow the host
    uint8_t custom_data_reply = 0x00; // first byte of the custom-data handshake (0x01 = refused)
    uint8_t operate_reply = 0x88;     // answer to the operate byte: 0x55 refuses, 0xAA = encrypted chip
    int idle_timeout_ms = 500;
    QString storage;          // file of the programmer's memory, empty = none
    QStringList more_storage; // the files of the programmers after the first, in order
    QStringList serials;      // bridge serial numbers in the order of the programmers
    int burns = 0;            // offline burns per enabled channel at start-up
    QList<int> corrupt;       // program offsets that read back inverted
    SimBridgeSettings bridge;
    SimFault fault;
};

// The serial number of the bridge of the n-th programmer (counted from 0) at index.
QString sim_serial(const SimConfig &config, int n, int index);

// Reads the INI file at path over the defaults. Any problem is appended to problems (the
// returned configuration must then not be used).
SimConfig load_sim_config(const QString &path, QStringList *problems);
// The same for the file's text; origin names it in the problems.
SimConfig parse_sim_config(const QByteArray &text, const QString &origin, QStringList *problems);

// The step names a fault may name, in the order they occur in an exchange.
const QStringList &sim_step_names();
