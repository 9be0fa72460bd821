#pragma once

// The serial bootloader of a target chip, device side: request frames in, replies out,
// over a memory of the program area 0x08000000-0x0801DFFF and the NVR area
// 0x1FFF8200-0x1FFF87FF (both erased to 0xFF at start). It runs on a pseudo-terminal
// (bootloader_pty.h) for BrixTool's serial layer, its dialog and its command line.
//
// Frames: 1 (device address), function code, fields, CRC-16/MODBUS of all preceding bytes,
// high byte first. Success replies start 1, 2; error replies are five bytes:
// 1, code, function code, CRC high, CRC low.
//   fc 2    connect                       -> 1 2 CRC
//   fc 3    protection, two bytes: 0x22 0x00 / 0x22 0x01 write protection off / on,
//           0x11 0x00 / 0x11 0x01 / 0x11 0x03 read protection level 0 / 1 / 2
//                                          -> 1 2 CRC
//   fc 4    erase the 512-byte sector at a 32-bit big-endian address -> 1 2 CRC
//   fc 5    read: address, mode (0 word, 1 half-word, 2 byte)
//                                          -> 1 2 mode address(4) v3 v2 v1 v0 CRC
//           (13 bytes; the value big-endian, unused leading bytes 0; memory is
//           little-endian, so v0 is the byte at the address)
//   fc 6    write: address, mode, four data bytes: word = value big-endian; half-word
//           = high, low, 0xFF, 0xFF; byte = value, 0xFF, 0xFF, 0xFF -> 1 2 CRC
//   fc 0x10 download: first 1 0x10 0 0 0 0 CRC -> 1 2 CRC; then the header
//           1 0x10 n(4, big-endian) without CRC, n program bytes, and the CRC of header
//           and data -> 1 2 CRC. The bytes go to the program area from 0x08000000; the
//           sectors they cover are erased first.
//   fc 0x11 read all -> 1 2 0x11 n(3, big-endian), n bytes (program area, then NVR
//           area), CRC of the six header bytes and the data.
//
// What the host sees of the device is not written down beyond the frames; where it is not,
// the device does the simplest thing consistent with the host:
//   error codes: 1 unknown function code, 3 CRC of the request wrong, 4 an address, mode,
//   length or protection value out of range (an address outside both areas, a range
//   running past an area's end, a sector address not on a sector start, byte mode in
//   0x1FFF8200-0x1FFF83FF, filler bytes of a write other than 0xFF), 7 a write to bytes
//   that are not erased, 8 protected.
//   Protection: write protection refuses erase, write and download (8). Read protection
//   level 1 or 2 refuses read and read all (8); level 2 also refuses erase, write,
//   download and every further protection change (8). Going from level 1 to 0 erases the
//   program area. Writes need no alignment.
//   A byte before the device address 1 of a frame is skipped. A download length of 0 or
//   beyond the program area is refused (4) at once, after its six header bytes.
//   A frame or a download that falls silent for longer than the idle time (default
//   1000 ms) is dropped, as the bootloader's own inter-byte time-out does; that is how a
//   host that gave up in the middle meets an idle bootloader at its next command.
//
// Faults, each fired once, at the n-th reply counted from when it is set (1 = the next):
//   silence  the reply is not sent
//   crc      the last CRC byte of the reply is inverted
//   short    the last byte of the reply is missing
//   garbage  five noise bytes are sent instead of the reply
//   vanish   the port disappears once the device has received n bytes (bootloader_pty.h)
// and a lying count: read all can claim a byte count of its own, after which it sends
// nothing more.

#include <QByteArray>

#include <cstdint>

enum class BootFaultKind { none, silence, crc, short_reply, garbage, vanish };

struct BootFault {
    BootFaultKind kind = BootFaultKind::none;
    int64_t at = 1; // the n-th reply from now; for vanish the n-th received byte from now (0: at once)
};

class BootloaderDevice {
public:
    static constexpr uint32_t program_start = 0x08000000;
    static constexpr uint32_t program_size = 0x1E000;
    static constexpr uint32_t nvr_start = 0x1FFF8200;
    static constexpr uint32_t nvr_size = 0x600;
    static constexpr uint32_t half_word_only_end = 0x1FFF8400; // byte mode refused below
    static constexpr uint32_t sector_size = 512;
    static constexpr int64_t default_idle_ms = 1000;

    BootloaderDevice();

    // Bytes from the host at a time in milliseconds; returns the bytes to send back.
    QByteArray receive(const QByteArray &bytes, int64_t now_ms);
    // Called when the line has been quiet; drops a half-received frame or download once
    // the idle time has passed. Returns the time in ms until that happens, -1 when idle.
    int64_t idle_check(int64_t now_ms);
    bool idle() const { return m_state == State::frame && m_frame.isEmpty(); }

    void set_idle_ms(int64_t ms) { m_idle_ms = ms; }
    void set_fault(BootFault fault);
    // True once a vanish fault has fired: the port must disappear now.
    bool vanished() const { return m_vanished; }
    // Read all: the count to claim instead of the whole memory (-1: none), and how many
    // bytes of the memory to send (-1: both areas).
    void set_read_all_claim(int64_t count) { m_claim = count; }
    void set_read_all_size(int64_t count) { m_read_all_size = count; }

    // The memory, for tests and demos: address in either area, else 0xFF / nothing.
    uint8_t byte_at(uint32_t address) const;
    void put(uint32_t address, const QByteArray &bytes);
    int read_protection() const { return m_read_protection; }
    // Every byte the host sent, and how many replies were given (faulted ones included).
    const QByteArray &received() const { return m_received; }
    int replies() const { return m_replies; }

private:
    enum class State { frame, download_header, download_data };

    void on_frame(const QByteArray &frame);
    void on_download_header();
    void on_download_end();
    QByteArray answer(uint8_t fc, const QByteArray &fields);
    uint8_t check_write(uint32_t address, uint32_t n) const;
    void reply(const QByteArray &bytes);
    void ok(const QByteArray &payload = QByteArray());
    void error(uint8_t code);
    uint8_t *at(uint32_t address, uint32_t n);
    void erase_program_sectors(uint32_t n);
    QByteArray read_all_reply() const;

    QByteArray m_program;
    QByteArray m_nvr;
    State m_state = State::frame;
    QByteArray m_frame;
    uint8_t m_fc = 0;
    uint32_t m_download_size = 0;
    int64_t m_last_byte_ms = 0;
    int64_t m_idle_ms = default_idle_ms;
    QByteArray m_output;
    QByteArray m_received;
    int m_replies = 0;
    BootFault m_fault;
    int64_t m_fault_reply = 0;  // reply number at which it fires, 0 = none
    int64_t m_vanish_after = -1; // received-byte count at which the port vanishes
    bool m_vanished = false;
    int m_write_protection = 0;
    int m_read_protection = 0;
    int64_t m_claim = -1;
    int64_t m_read_all_size = -1;
};
