#pragma once

// BrixTool's side of the programmer: what the programmer emulator (programmer_sim.h) does
// once a session opened with the handshake byte 0xE4 instead of Ombrel's 0xE0. It lasts
// until the device is opened again.
//
// The target behind the programmer is a memory model: a program area of space x 1024 bytes
// (space 64 or 128) and an NVR area of 512 bytes, both erased (0xFF) at start; the NVR flag
// of a command chooses the area. Addresses are in 16-bit words (byte offset = 2 x address).
// Writes program flash: a byte can only lose bits (old AND new).
//
// Every exchange, host bytes -> device reply (step names for fault injection in brackets):
//   0xE4                      -> 0x88 [brix_hello]
//   command 1, 2, 3, 5 or 6   -> 0x88 [brix_command]
//   parameters space, NVR flag, frequency (64|128, 0|1, 1|10|20)
//                             -> 0x88, or 0x55 for a value out of range [brix_params]
//   then by command:
//   1 READ        -> the four bytes at offset 0 of the area [brix_data]
//   2 READ_WORD   address high, low, bit count of both -> 0x88 [brix_address],
//                 then the four bytes at the address [brix_data]
//   3 PROGRAM_WORD address high, low -> 0x88 [brix_address]; four data bytes, stored in
//                 the order sent -> 0x88 [brix_data]
//   5 DOWNLOAD    the 12-byte header (16-bit values low byte first): start in words (the
//                 image goes to byte 2 x start), byte length, 0, word count (length + 1)
//                 / 2, CRC-16/XMODEM of the image, 0 -> 0x88 [brix_header]; the image
//                 bytes -> 0x88 [brix_image]
//   6 ERASE       the parameter acknowledgement comes after the area was erased
//   firmware update: 0x04 -> 0x88 [fw_command]; 0x00 -> 0x88 [fw_start]; 0x36 -> 0x88
//   [fw_write]; address 0x00 0x00 and its bit count -> 0x88 [fw_address]; word count high,
//   low, bit count -> 0x88 [fw_count]; every word as high byte, low byte, bit count of
//   both -> 0x88 [fw_data]; 0xFF -> 0x88 [fw_end].
// A value out of range, a range past the area's end, a check byte or a CRC that does not
// match, or reserved header bytes that are not 0 are refused with 0x55 and end the
// exchange. Any other byte where a command is awaited gets no answer.

#include <QByteArray>

#include <cstdint>
#include <functional>

class BrixDevice {
public:
    // Queues a reply under a step name; false when an injected fault took it over.
    using Reply = std::function<bool(const char *step, const QByteArray &bytes)>;

    static constexpr int nvr_size = 512;

    BrixDevice();

    void on_byte(uint8_t b, const Reply &reply);
    // The exchange was abandoned (the programmer's own idle time-out, a power-up): back to
    // waiting for a command.
    void host_gave_up() { m_state = State::command; }
    // Waiting for a command: the last exchange is complete.
    bool idle() const { return m_state == State::command; }

    const QByteArray &program() const { return m_program; }
    const QByteArray &nvr() const { return m_nvr; }
    // The firmware of the last complete update, in file byte order.
    const QByteArray &firmware() const { return m_firmware; }
    // Space, NVR flag and frequency of the last accepted parameter frame.
    QByteArray parameters() const { return m_params; }

private:
    enum class State {
        command,
        params,
        word_address,
        program_address,
        program_data,
        header,
        image,
        fw_start,
        fw_write,
        fw_address,
        fw_count,
        fw_data,
        fw_end,
    };

    void after_params(const Reply &reply);
    void on_frame(const Reply &reply);
    bool refuse(const char *step, const Reply &reply);
    QByteArray &area();
    int area_size() const;

    State m_state = State::command;
    uint8_t m_command = 0;
    QByteArray m_params;
    QByteArray m_frame;
    int m_frame_length = 0;
    int m_offset = 0;
    int m_image_length = 0;
    uint16_t m_image_crc = 0;
    int m_words = 0;
    QByteArray m_program;
    QByteArray m_nvr;
    QByteArray m_firmware;
};
