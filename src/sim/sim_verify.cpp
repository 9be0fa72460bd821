// The programmer's side of a verification (command 3, operate 0x2C to 0x2F for channels 1
// to 4) and of the stored-data check of the voice data (the same operates, opened with the
// address 0x40000000 of the voice header). Host bytes -> reply [step name]:
//
//   record bytes 9-511          -> 0x88 [verify_record] / [voice_check_record], then at once
//     the 1024-byte record area [record_area] / [voice_record_area]
//     (sim_stored_project.h), then
//     verification: the stored program [program_data], byte-wide memory one byte per
//       byte, 16-bit memory two bytes per word, high byte first; the offsets named in
//       device/corrupt read back inverted
//     stored-data check: the first min(n, 0x3FC00) voice bytes of byte-wide chips
//       [voice_check_data], nothing for 16-bit ones
//   0xFF                        -> 0x88 [verify_end] / [voice_check_end]
//
// The channel changes nothing in what the programmer sends: all four channels share the
// project. The 503 record bytes are taken as they come, for the host compares. An empty
// programmer sends an erased area and no data, and a reply of no bytes counts as no reply.
// Until the end byte comes, any other byte is not answered.
#include <algorithm>

#include "sim/programmer_sim.h"
#include "sim/sim_exchange.h"
#include "sim/sim_family.h"

namespace {

constexpr uint8_t END = 0xFF;
constexpr uint32_t VOICE_ADDRESS = 0x40000000;
constexpr int VOICE_READ_BACK = 0x3FC00;
constexpr int HOST_BYTES = SIM_RECORD_SIZE - 9;
constexpr int SERIES = 9;
constexpr int OPTIONS = 10;

bool word_wide(const QByteArray &record)
{
    return sim_program_is_word_wide(uint8_t(record[SERIES]), uint8_t(record[OPTIONS]));
}

class Verify : public SimExchange {
public:
    Verify(ProgrammerSim &device, const SimOpeningRecord &opening)
        : m_device(device), m_voice(opening.address == VOICE_ADDRESS)
    {
    }

    bool take(uint8_t b) override
    {
        if (m_received < HOST_BYTES) {
            ++m_received;
            return m_received < HOST_BYTES || answer();
        }
        if (b != END)
            return true;
        m_device.ack(m_voice ? "voice_check_end" : "verify_end");
        return false;
    }

private:
    bool answer()
    {
        const SimStoredProject &p = m_device.state().project;
        if (m_voice) {
            return m_device.ack("voice_check_record") && m_device.reply("voice_record_area", p.voice_record_area()) &&
                   send("voice_check_data", voice_data(p));
        }
        return m_device.ack("verify_record") && m_device.reply("record_area", p.record_area()) &&
               send("program_data", program(p));
    }

    bool send(const char *step, const QByteArray &bytes) { return bytes.isEmpty() || m_device.reply(step, bytes); }

    QByteArray program(const SimStoredProject &p) const
    {
        if (!p.has_program())
            return QByteArray();
        QByteArray out = p.program;
        const int swap = word_wide(p.record) ? 1 : 0;
        for (int offset : m_device.config().corrupt) {
            const int at = offset ^ swap;
            if (at < out.size())
                out[at] = char(~uint8_t(out[at]));
        }
        return out;
    }

    static QByteArray voice_data(const SimStoredProject &p)
    {
        if (!p.has_voice() || word_wide(p.voice_header))
            return QByteArray();
        return p.voice.left(std::min(int(p.voice.size()), VOICE_READ_BACK));
    }

    ProgrammerSim &m_device;
    const bool m_voice;
    int m_received = 0;
};

} // namespace

std::unique_ptr<SimExchange> sim_start_verify(ProgrammerSim &device, const SimOpeningRecord &opening)
{
    return std::make_unique<Verify>(device, opening);
}
