// The programmer's side of a transfer to its storage (command 3, operate 0x36), which is a
// download or a firmware update, and of the family firmware update with its switch-over.
//
// Both open alike and then send a 512-byte header from byte 9 on, whose bytes 0-8 are the
// opening's voltage byte and its two frames; only a programmer whose firmware version is 3
// or lower takes a 300-byte firmware header (bytes 9-299). The programmer tells them apart
// by the header: a firmware header holds 0x44 at 0, 0x02 at 9, 0x20 at 10 and, after its
// first CRC at 11-12, nothing but zeros apart from 0x0F at 279 and its closing CRC, while
// a project's record always carries its chip name at 208-218. Anything else is a download
// (sim_download.cpp) and gets the bytes as they came.
//
// A firmware update, host bytes -> reply [step name]:
//   header bytes 9 to the end   -> 0x88 [firmware_header], or 0x55 when a CRC-16/XMODEM
//                                  (bytes 0-10 in 11-12, bytes 0 to size - 3 in the last
//                                  two) differs, or the family firmware announced (start
//                                  address bytes 1-4, length bytes 5-8) is empty or does not
//                                  fit the programmer's 0x20000-byte firmware buffer
//   the family firmware, each byte followed by its bit count (no reply)
//   0xFF                        -> 0x88 [family_end]; 0x55 when a bit count did not match
//                                  or the byte is not 0xFF (more bytes than announced)
//   0x55                        (no reply) the switch-over begins
//   0x45                        -> 0x88 [switch_start]
//   0x03                        -> 0x88 [switch_confirm]
//   1 (OTP) or 2 (flash)        -> 0x45 [switch_over]: the programmer now runs that
//                                  family firmware, reports it in its status record and
//                                  waits for a main firmware (sim_main_firmware.cpp);
//                                  any other byte -> 0x55
// Where another byte comes than the one that belongs, the programmer does not answer and
// ends the exchange; nothing changes before the switch-over reply. fault/step=switch_over
// makes the switch-over fail.
#include <algorithm>

#include "platform/crc16.h"
#include "sim/programmer_sim.h"
#include "sim/sim_bytes.h"
#include "sim/sim_exchange.h"
#include "sim/sim_family.h"

namespace {

constexpr uint8_t REFUSE = 0x55;
constexpr uint8_t END = 0xFF;
constexpr uint8_t SWITCH_PREPARE = 0x55;
constexpr uint8_t SWITCH_START = 0x45;
constexpr uint8_t SWITCH_CONFIRM = 0x03;
constexpr uint8_t SWITCHED = 0x45;
constexpr uint8_t HEADER_MARK = 0x44;
constexpr int HOST_BYTES_FROM = 9;
constexpr int SHORT_HEADER = 300;
constexpr int FULL_HEADER = SIM_RECORD_SIZE;
constexpr int FIRST_CRC = 11;
constexpr int CHANNELS = 279;
constexpr uint32_t FIRMWARE_BUFFER = 0x20000;

int header_size(const SimDeviceState &state)
{
    return sim_firmware_version(state) <= 3 ? SHORT_HEADER : FULL_HEADER;
}

bool looks_like_firmware_header(const QByteArray &h)
{
    if (uint8_t(h[0]) != HEADER_MARK || h[9] != 0x02 || h[10] != 0x20)
        return false;
    for (int i = FIRST_CRC + 2; i < h.size() - 2; ++i)
        if (h[i] != (i == CHANNELS ? char(0x0F) : '\0'))
            return false;
    return true;
}

bool crc_holds(const QByteArray &bytes, int at)
{
    return crc16_xmodem(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(at)) == sim_be16(bytes, at);
}

class FamilyFirmware : public SimExchange {
public:
    FamilyFirmware(ProgrammerSim &device, uint32_t length) : m_device(device), m_left(length)
    {
        m_image.reserve(int(length));
    }

    bool take(uint8_t b) override
    {
        switch (m_step) {
        case Step::data:
            if (m_pending) {
                m_broken |= sim_bit_count(m_byte) != b;
                m_pending = false;
                m_step = --m_left == 0 ? Step::end : Step::data;
                return true;
            }
            m_byte = b;
            m_image.append(char(b));
            m_pending = true;
            return true;
        case Step::end:
            if (b != END || m_broken)
                return refuse("family_end");
            m_step = Step::prepare;
            return m_device.ack("family_end");
        case Step::prepare:
            m_step = Step::start;
            return b == SWITCH_PREPARE;
        case Step::start:
            m_step = Step::confirm;
            return b == SWITCH_START && m_device.ack("switch_start");
        case Step::confirm:
            m_step = Step::family;
            return b == SWITCH_CONFIRM && m_device.ack("switch_confirm");
        case Step::family:
            if (b != SIM_OTP_FAMILY && b != 2)
                return refuse("switch_over");
            if (m_device.reply("switch_over", QByteArray(1, char(SWITCHED)))) {
                SimDeviceState &state = m_device.state();
                state.loaded_family = b;
                state.family_firmware = m_image;
                state.main_firmware_awaited = true;
                m_device.memory_changed();
            }
            return false;
        }
        return false;
    }

private:
    enum class Step { data, end, prepare, start, confirm, family };

    bool refuse(const char *step)
    {
        m_device.reply(step, QByteArray(1, char(REFUSE)));
        return false;
    }

    ProgrammerSim &m_device;
    uint32_t m_left;
    Step m_step = Step::data;
    QByteArray m_image;
    uint8_t m_byte = 0;
    bool m_pending = false;
    bool m_broken = false;
};

// Collects the header until it can tell a firmware update from a download.
class StorageWrite : public SimExchange {
public:
    StorageWrite(ProgrammerSim &device, const SimOpeningRecord &opening)
        : m_device(device), m_opening(opening), m_firmware_header_size(header_size(device.state()))
    {
        m_header.append(char(opening.vpp));
        sim_put32(m_header, opening.address);
        sim_put32(m_header, opening.byte_sum);
    }

    bool take(uint8_t b) override
    {
        if (m_next)
            return m_next->take(b);
        m_header.append(char(b));
        if (m_header.size() == m_firmware_header_size && looks_like_firmware_header(m_header))
            return firmware_header();
        if (m_header.size() < FULL_HEADER)
            return true;
        // A project's record: the download takes every byte after the opening.
        m_next = sim_start_download(m_device, m_opening);
        bool going = true;
        for (int i = HOST_BYTES_FROM; i < m_header.size() && going; ++i)
            going = m_next->take(uint8_t(m_header[i]));
        return going;
    }

private:
    bool firmware_header()
    {
        const uint32_t start = sim_be32(m_header, 1);
        const uint32_t length = sim_be32(m_header, 5);
        const bool intact = crc_holds(m_header, FIRST_CRC) && crc_holds(m_header, m_header.size() - 2);
        const bool fits = length > 0 && start < FIRMWARE_BUFFER && length <= FIRMWARE_BUFFER - start;
        if (!intact || !fits) {
            m_device.reply("firmware_header", QByteArray(1, char(REFUSE)));
            return false;
        }
        if (!m_device.ack("firmware_header"))
            return false;
        m_next = std::make_unique<FamilyFirmware>(m_device, length);
        return true;
    }

    ProgrammerSim &m_device;
    const SimOpeningRecord m_opening;
    const int m_firmware_header_size;
    QByteArray m_header;
    std::unique_ptr<SimExchange> m_next;
};

} // namespace

std::unique_ptr<SimExchange> sim_start_storage_write(ProgrammerSim &device, const SimOpeningRecord &opening)
{
    return std::make_unique<StorageWrite>(device, opening);
}
