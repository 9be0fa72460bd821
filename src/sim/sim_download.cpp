// The programmer's side of a download (command 3, operate 0x36), from the record on. The
// programmer rebuilds the 512-byte record from the voltage byte of the opening, the four
// bytes of the address frame (bytes 1-4), those of the byte-sum frame (bytes 5-8) and the
// 503 record bytes 9-511 the host sends; an address of 0x40000000 makes it a voice header
// (the voice step) instead of a program record. Host bytes -> reply [step name]:
//
//   record bytes 9-511          -> 0x88 [record] / [voice_record], or 0x55 when the record
//                                  is refused: its CRC-16/XMODEM of bytes 0-509 differs
//                                  from bytes 510-511, its series (byte 9) is not 1 to 10,
//                                  or what it announces does not fit the storage (program
//                                  length, bytes 5-8: bytes, or words on 16-bit chips, at
//                                  most 0x40000 bytes; voice length, bytes 287-290, at most
//                                  0x40000)
//   a program record, then:
//   user-data block             (no reply) flash series with byte 173 bit 4: 64 (series
//                                  10), 1024 (series 2 and 6) or 6656 bytes, each followed
//                                  by its bit count
//   program                     (no reply) the announced length in frames: byte-wide
//                                  memory byte, bit count; 16-bit memory (series 2 and 4;
//                                  OTP with byte 10 bit 5 clear) high byte, low byte, bit
//                                  count of both
//   0xFF                        -> 0x88 [end]; OTP and series 2 end here
//   then, other flash series: with temperature calibration (byte 10 bit 2)
//     0xAA                      (no reply)
//     length high, low, bit count of both
//                               -> 0x88 [firmware_length]; the length must be bytes 180-181
//                                  made even, else 0x55
//     the firmware, byte and bit count per byte (no reply)
//     0xFF                      -> 0x88 [firmware_end]
//   without it: 0x55            (no reply)
//   a voice header, then (n = the voice length):
//   n above 0x3FC00: 0x37       -> 0x88 [voice_tail_command]
//     the pairs (byte, bit count) of the voice area's last KiB, 0x3FC00 to 0x3FFFF,
//     whatever the host's buffer holds beyond n included
//                               -> 0x88 [voice_tail]
//   the pairs of data bytes 0 to min(n, 0x3FC00) (no reply)
//   0xFF                        -> 0x88 [voice_end]
//   0x55                        (no reply)
//
// The project is stored only when the transfer is whole, at the last byte: the
// firmware's end byte, the 0x55 closing byte, or the end byte for OTP and series 2. The
// programmer notices a broken transfer where it next answers: a check byte that does not
// match the bits of its data, or a byte other than 0xFF where the end byte belongs (the
// host sent more than the record announced), turns that answer into 0x55. It ends the
// exchange and stores nothing; so does a wrong byte where 0xAA, 0x55 or 0x37 belongs, which
// is not answered. A host that sends less than announced meets silence at its end byte,
// which the programmer takes as data. The programmer keeps the program and voice CRCs of
// the record for its own offline checks and does not recompute them here; it takes the
// series from the record and does not hold it against the family it serves.
#include <algorithm>

#include "platform/crc16.h"
#include "sim/programmer_sim.h"
#include "sim/sim_bytes.h"
#include "sim/sim_exchange.h"
#include "sim/sim_family.h"

namespace {

constexpr uint8_t REFUSE = 0x55;
constexpr uint8_t END = 0xFF;
constexpr uint8_t FIRMWARE_FOLLOWS = 0xAA;
constexpr uint8_t NO_FIRMWARE = 0x55;
constexpr uint8_t VOICE_TAIL = 0x37;
constexpr uint8_t VOICE_CLOSE = 0x55;
constexpr uint32_t VOICE_ADDRESS = 0x40000000;
constexpr int VOICE_SPLIT = 0x3FC00;
constexpr int VOICE_TAIL_SIZE = SIM_VOICE_MAX - VOICE_SPLIT;
constexpr int PROGRAM_LENGTH = 5;
constexpr int SERIES = 9;
constexpr int OPTIONS = 10;
constexpr uint8_t TEMPERATURE_CALIBRATION = 0x04;
constexpr int USER_DATA_OPTIONS = 173;
constexpr uint8_t USER_DATA_PRESENT = 0x10;
constexpr int FIRMWARE_LENGTH = 180;
constexpr int VOICE_LENGTH = 287;
constexpr int RECORD_CRC = 510;

// Frames of a fixed number of data bytes, each closed by the bit count of its data: the
// data goes to the target, a check byte that does not match marks the transfer broken
// (for good: the streams that follow do not heal it).
class FrameStream {
public:
    void begin(QByteArray *target, int frames, int data_bytes)
    {
        m_target = target;
        m_left = frames;
        m_data_bytes = data_bytes;
        m_at = 0;
        m_sum = 0;
        target->reserve(target->size() + frames * data_bytes);
    }
    // True when this byte closed the last frame.
    bool take(uint8_t b)
    {
        if (m_at < m_data_bytes) {
            m_target->append(char(b));
            m_sum += sim_bit_count(b);
            ++m_at;
            return false;
        }
        m_broken |= uint8_t(m_sum) != b;
        m_at = 0;
        m_sum = 0;
        return --m_left == 0;
    }
    bool broken() const { return m_broken; }

private:
    QByteArray *m_target = nullptr;
    int m_left = 0;
    int m_data_bytes = 0;
    int m_at = 0;
    int m_sum = 0;
    bool m_broken = false;
};

class Download : public SimExchange {
public:
    Download(ProgrammerSim &device, const SimOpeningRecord &opening)
        : m_device(device), m_voice(opening.address == VOICE_ADDRESS)
    {
        m_record.reserve(SIM_RECORD_SIZE);
        m_record.append(char(opening.vpp));
        sim_put32(m_record, opening.address);
        sim_put32(m_record, opening.byte_sum);
    }

    bool take(uint8_t b) override
    {
        switch (m_step) {
        case Step::record:
            m_record.append(char(b));
            return m_record.size() < SIM_RECORD_SIZE || record_complete();
        case Step::frames:
            return !m_frames.take(b) || (this->*m_then)();
        case Step::end:
            return end(b);
        case Step::phase:
            return phase(b);
        case Step::firmware_length:
            return firmware_length(b);
        case Step::voice_tail_command:
            return b == VOICE_TAIL && m_device.ack("voice_tail_command") &&
                   stream(&m_voice_tail, VOICE_TAIL_SIZE, 1, &Download::voice_tail_done);
        case Step::voice_close:
            if (b == VOICE_CLOSE)
                commit_voice();
            return false;
        }
        return false;
    }

private:
    enum class Step { record, frames, end, phase, firmware_length, voice_tail_command, voice_close };
    // The end byte after the program, after the firmware, after the voice data.
    enum class End { program, firmware, voice };
    // What follows a stream of frames.
    using Then = bool (Download::*)();

    int series() const { return uint8_t(m_record[SERIES]); }
    uint8_t options() const { return uint8_t(m_record[OPTIONS]); }
    bool word_wide() const { return sim_program_is_word_wide(series(), options()); }
    bool temperature_calibration() const { return options() & TEMPERATURE_CALIBRATION; }
    int voice_length() const { return int(sim_be32(m_record, VOICE_LENGTH)); }

    bool go(Step step)
    {
        m_step = step;
        return true;
    }
    bool refuse(const char *step)
    {
        m_device.reply(step, QByteArray(1, char(REFUSE)));
        return false;
    }
    // Frames into target, then what follows; no frames at all go on at once.
    bool stream(QByteArray *target, int frames, int data_bytes, Then then)
    {
        if (frames == 0)
            return (this->*then)();
        m_frames.begin(target, frames, data_bytes);
        m_then = then;
        return go(Step::frames);
    }

    bool record_acceptable() const
    {
        const uint16_t crc = crc16_xmodem(reinterpret_cast<const unsigned char *>(m_record.constData()), RECORD_CRC);
        if (crc != sim_be16(m_record, RECORD_CRC) || series() < SIM_OTP_FAMILY || series() > 10)
            return false;
        if (m_voice)
            return sim_be32(m_record, VOICE_LENGTH) <= uint32_t(SIM_VOICE_MAX);
        const uint64_t bytes = uint64_t(sim_be32(m_record, PROGRAM_LENGTH)) * (word_wide() ? 2 : 1);
        return bytes <= uint64_t(SIM_PROGRAM_CAPACITY);
    }

    bool record_complete()
    {
        const char *step = m_voice ? "voice_record" : "record";
        if (!record_acceptable())
            return refuse(step);
        if (!m_device.ack(step))
            return false;
        if (m_voice)
            return voice_length() > VOICE_SPLIT ? go(Step::voice_tail_command) : voice_main();
        const bool user_data =
            !sim_family_is_otp(series()) && (uint8_t(m_record[USER_DATA_OPTIONS]) & USER_DATA_PRESENT);
        return stream(&m_user_data, user_data ? sim_user_data_size(series()) : 0, 1, &Download::program);
    }

    bool program()
    {
        return stream(&m_program, int(sim_be32(m_record, PROGRAM_LENGTH)), word_wide() ? 2 : 1, &Download::program_end);
    }
    bool program_end() { return await(End::program); }
    bool firmware_end() { return await(End::firmware); }
    bool voice_end() { return await(End::voice); }
    bool await(End end)
    {
        m_end = end;
        return go(Step::end);
    }

    bool end(uint8_t b)
    {
        const char *step = m_end == End::program ? "end" : m_end == End::firmware ? "firmware_end" : "voice_end";
        if (b != END || m_frames.broken())
            return refuse(step);
        if (m_end == End::voice)
            return m_device.ack(step) && go(Step::voice_close);
        if (m_end == End::program && sim_family_has_firmware_phase(series()))
            return m_device.ack(step) && go(Step::phase);
        commit_program();
        m_device.ack(step);
        return false;
    }

    bool phase(uint8_t b)
    {
        if (temperature_calibration() && b == FIRMWARE_FOLLOWS)
            return go(Step::firmware_length);
        if (!temperature_calibration() && b == NO_FIRMWARE)
            commit_program();
        return false;
    }

    bool firmware_length(uint8_t b)
    {
        m_length_frame.append(char(b));
        if (m_length_frame.size() < 3)
            return true;
        const uint8_t high = uint8_t(m_length_frame[0]);
        const uint8_t low = uint8_t(m_length_frame[1]);
        int expected = sim_be16(m_record, FIRMWARE_LENGTH);
        expected += expected & 1;
        if (uint8_t(m_length_frame[2]) != sim_bit_count(high) + sim_bit_count(low) || (high << 8 | low) != expected)
            return refuse("firmware_length");
        return m_device.ack("firmware_length") && stream(&m_firmware, expected, 1, &Download::firmware_end);
    }

    bool voice_tail_done()
    {
        if (m_frames.broken())
            return refuse("voice_tail");
        return m_device.ack("voice_tail") && voice_main();
    }

    bool voice_main()
    {
        return stream(&m_voice_data, std::min(voice_length(), VOICE_SPLIT), 1, &Download::voice_end);
    }

    void commit_program()
    {
        m_device.state().project.store_program(m_record, m_user_data, m_program, m_firmware);
        m_device.memory_changed();
    }

    void commit_voice()
    {
        const int tail = std::max(voice_length() - VOICE_SPLIT, 0);
        m_device.state().project.store_voice(m_record, m_voice_data + m_voice_tail.left(tail));
        m_device.memory_changed();
    }

    ProgrammerSim &m_device;
    const bool m_voice;
    Step m_step = Step::record;
    End m_end = End::program;
    QByteArray m_record;
    FrameStream m_frames;
    Then m_then = nullptr;
    QByteArray m_user_data;
    QByteArray m_program;
    QByteArray m_length_frame;
    QByteArray m_firmware;
    QByteArray m_voice_data;
    QByteArray m_voice_tail;
};

} // namespace

std::unique_ptr<SimExchange> sim_start_download(ProgrammerSim &device, const SimOpeningRecord &opening)
{
    return std::make_unique<Download>(device, opening);
}
