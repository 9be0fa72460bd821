/*
 * Emulates a second device protocol, byte by byte. on_byte drives a state machine, and every
 * answer goes through a Reply callback given a step name and bytes; a false result returns the
 * machine to command. Commands 1, 2, 3, 5 and 6 read three parameter bytes (space in KiB, an NVR
 * flag, a frequency) and then fixed-length frames handled by on_frame. Command 4 walks a firmware
 * sequence of single bytes and frames and keeps the assembled image in m_firmware. Writes AND new
 * bytes into memory, so they can only clear bits.
 */
#include "sim/brix_device.h"

#include "platform/crc16.h"

namespace {

constexpr uint8_t ACK = 0x88;
constexpr uint8_t REFUSE = 0x55;
// ACK answers each accepted step and REFUSE is the one byte refuse sends. max_space sizes the
// program array for the largest space parameter, 128.
constexpr int max_space = 128 * 1024;

int bits(uint8_t b)
{
    int n = 0;
    // Each round clears the lowest set bit: 0b1011 takes three rounds.
    for (; b; b &= uint8_t(b - 1))
        ++n;
    return n;
}

int le16(const QByteArray &b, int i)
{
    // Joins the two bytes low byte first.
    return uint8_t(b[i]) | uint8_t(b[i + 1]) << 8;
}

const QByteArray ack_byte(1, char(ACK));

// The last byte of a frame is the count of 1-bits in the bytes before it.
bool check_byte_ok(const QByteArray &frame)
{
    int sum = 0;
    for (int i = 0; i + 1 < frame.size(); ++i)
        sum += bits(uint8_t(frame[i]));
    // The sum is compared modulo 256. Example: for data 0x12 0x34 (2 + 3 set bits), the last byte
    // must be 5.
    return uint8_t(sum) == uint8_t(frame[frame.size() - 1]);
}

} // namespace

BrixDevice::BrixDevice() : m_program(max_space, char(0xFF)), m_nvr(nvr_size, char(0xFF)) {}

QByteArray &BrixDevice::area()
{
    // The NVR array is used only once parameters with a nonzero second byte are set.
    return m_params.size() == 3 && m_params[1] ? m_nvr : m_program;
}

int BrixDevice::area_size() const
{
    // Before any parameters are set the size is 0, so every address check refuses. Example: space
    // 64 gives 65536 bytes.
    if (m_params.size() != 3)
        return 0;
    return m_params[1] ? nvr_size : uint8_t(m_params[0]) * 1024;
}

bool BrixDevice::refuse(const char *step, const Reply &reply)
{
    m_state = State::command;
    reply(step, QByteArray(1, char(REFUSE)));
    return false;
}

void BrixDevice::on_byte(uint8_t b, const Reply &reply)
{
    switch (m_state) {
    case State::command:
        // Each command byte starts with an empty frame. Hello only acknowledges, and any byte not
        // listed is ignored without an answer.
        m_frame.clear();
        if (b == 0xE4) {
            reply("brix_hello", ack_byte);
        } else if (b == 1 || b == 2 || b == 3 || b == 5 || b == 6) {
            m_command = b;
            if (reply("brix_command", ack_byte))
                m_state = State::params;
        } else if (b == 0x04) {
            if (reply("fw_command", ack_byte))
                m_state = State::fw_start;
        }
        return;
    case State::fw_start:
    case State::fw_write:
    case State::fw_end: {
        // The firmware steps expect 0x00, then 0x36, and, after the data, 0xFF. Only fw_write
        // leads on to a frame, the 3-byte fw_address.
        const uint8_t expected = m_state == State::fw_start ? 0x00 : m_state == State::fw_write ? 0x36 : 0xFF;
        const char *step = m_state == State::fw_start ? "fw_start" : m_state == State::fw_write ? "fw_write" : "fw_end";
        const State next = m_state == State::fw_start ? State::fw_write
                           : m_state == State::fw_write ? State::fw_address
                                                        : State::command;
        if (b != expected) {
            refuse(step, reply);
            return;
        }
        if (m_state == State::fw_end)
            m_firmware = m_frame;
        m_state = reply(step, ack_byte) ? next : State::command;
        if (m_state == State::fw_address) {
            m_frame.clear();
            m_frame_length = 3;
        }
        return;
    }
    default:
        break;
    }
    m_frame.append(char(b));
    // The parameters are always three bytes; every other state collects bytes up to
    // m_frame_length.
    if (m_state == State::params && m_frame.size() == 3) {
        after_params(reply);
        return;
    }
    if (m_state != State::params && m_frame.size() == m_frame_length)
        on_frame(reply);
}

void BrixDevice::after_params(const Reply &reply)
{
    const uint8_t space = uint8_t(m_frame[0]);
    const uint8_t nvr = uint8_t(m_frame[1]);
    const uint8_t frequency = uint8_t(m_frame[2]);
    // Space must be 64 or 128 KiB, the NVR flag 0 or 1, and the frequency 1, 10 or 20.
    if ((space != 64 && space != 128) || nvr > 1 || (frequency != 1 && frequency != 10 && frequency != 20)) {
        refuse("brix_params", reply);
        return;
    }
    m_params = m_frame;
    m_frame.clear();
    // Command 6 erases the whole selected area as soon as the parameters are accepted, before the
    // acknowledgement.
    if (m_command == 6)
        area().replace(0, area_size(), QByteArray(area_size(), char(0xFF)));
    if (!reply("brix_params", ack_byte)) {
        m_state = State::command;
        return;
    }
    switch (m_command) {
    case 1:
        m_state = State::command;
        // Command 1 answers with the first four bytes of the area and needs no further frame.
        reply("brix_data", area().left(4));
        return;
    case 2:
        m_state = State::word_address;
        m_frame_length = 3;
        return;
    case 3:
        m_state = State::program_address;
        m_frame_length = 2;
        return;
    case 5:
        m_state = State::header;
        m_frame_length = 12;
        return;
    default:
        m_state = State::command;
        return;
    }
}

void BrixDevice::on_frame(const Reply &reply)
{
    const QByteArray frame = m_frame;
    m_frame.clear();
    switch (m_state) {
    case State::word_address:
    case State::program_address: {
        // The address counts 16-bit words, so the byte offset is twice the value: 00 10 gives
        // offset 32.
        m_offset = 2 * (uint8_t(frame[0]) << 8 | uint8_t(frame[1]));
        const bool checked = m_state == State::word_address;
        // The word-address frame carries a third, check byte, while the program-address frame has
        // two bytes. Both need four bytes to fit inside the area.
        if ((checked && !check_byte_ok(frame)) || m_offset + 4 > area_size()) {
            refuse("brix_address", reply);
            return;
        }
        if (!reply("brix_address", ack_byte)) {
            m_state = State::command;
            return;
        }
        if (checked) {
            m_state = State::command;
            reply("brix_data", area().mid(m_offset, 4));
        } else {
            m_state = State::program_data;
            m_frame_length = 4;
        }
        return;
    }
    case State::program_data:
        for (int i = 0; i < 4; ++i)
            area()[m_offset + i] = char(uint8_t(area()[m_offset + i]) & uint8_t(frame[i]));
        m_state = State::command;
        reply("brix_data", ack_byte);
        return;
    case State::header: {
        // The 12 bytes are little-endian fields: word offset, byte length, reserved, word count,
        // CRC, reserved. The word count must be the length rounded up to words; length 5 needs 3.
        m_offset = 2 * le16(frame, 0);
        m_image_length = le16(frame, 2);
        m_image_crc = uint16_t(le16(frame, 8));
        const bool reserved_zero = le16(frame, 4) == 0 && le16(frame, 10) == 0;
        if (!reserved_zero || m_image_length == 0 || le16(frame, 6) != (m_image_length + 1) / 2 ||
            m_offset + m_image_length > area_size()) {
            refuse("brix_header", reply);
            return;
        }
        if (!reply("brix_header", ack_byte)) {
            m_state = State::command;
            return;
        }
        m_state = State::image;
        m_frame_length = m_image_length;
        return;
    }
    case State::image: {
        // The image checksum is CRC-16/XMODEM over exactly m_image_length bytes.
        const uint16_t crc = crc16_xmodem(reinterpret_cast<const unsigned char *>(frame.constData()),
                                          size_t(frame.size()));
        if (crc != m_image_crc) {
            refuse("brix_image", reply);
            return;
        }
        for (int i = 0; i < frame.size(); ++i)
            area()[m_offset + i] = char(uint8_t(area()[m_offset + i]) & uint8_t(frame[i]));
        m_state = State::command;
        reply("brix_image", ack_byte);
        return;
    }
    case State::fw_address:
        if (frame[0] || frame[1] || frame[2]) {
            refuse("fw_address", reply);
            return;
        }
        m_state = reply("fw_address", ack_byte) ? State::fw_count : State::command;
        m_frame_length = 3;
        return;
    case State::fw_count:
        // The word count is high byte first, followed by a check byte. The data then takes three
        // bytes per word.
        m_words = uint8_t(frame[0]) << 8 | uint8_t(frame[1]);
        if (!check_byte_ok(frame) || m_words == 0) {
            refuse("fw_count", reply);
            return;
        }
        m_state = reply("fw_count", ack_byte) ? State::fw_data : State::command;
        m_frame_length = 3 * m_words;
        return;
    case State::fw_data: {
        QByteArray image;
        for (int i = 0; i < m_words; ++i) {
            const QByteArray word = frame.mid(3 * i, 3);
            if (!check_byte_ok(word)) {
                refuse("fw_data", reply);
                return;
            }
            // Each word is sent high, low, check and stored low byte first: 12 34 becomes 34 12.
            image.append(word[1]);
            image.append(word[0]);
        }
        m_state = reply("fw_data", ack_byte) ? State::fw_end : State::command;
        // The image waits in m_frame until the 0xFF of fw_end copies it to m_firmware.
        m_frame = image;
        return;
    }
    default:
        m_state = State::command;
        return;
    }
}
