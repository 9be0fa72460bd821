// The programmer's side of a main firmware update, which follows the switch-over of a
// family firmware update (sim_firmware_update.cpp): only then does 0x44 start it, and only
// once. Host bytes -> reply [step name]:
//   0x44                        -> 0x88 [main_select]
//   0x46                        -> 0x88 [main_mode]
//   0x00                        -> 0x88 [main_start]
//   0x36                        -> 0x88 [main_write]
//   0x00 0x00 0x36              -> 0x88 [main_address]; another address -> 0x55
//   word count high, low, low ^ 0x36 ^ high
//                               -> 0x88 [main_word_count]; a wrong check or no words -> 0x55
//   2 * words + words / 2 bytes, one more for an odd count (no reply): 4-byte groups
//     s0 s1 s2 s3 of the firmware, each sent s3 s2 s1 s0 and closed by s0 ^ s1 ^ s2 ^ s3 ^
//     the previous frame's check (0x36 for the first); the frame of an odd count's last
//     word is cut after three bytes, carries no check and is not kept
//   0xFF                        -> 0x88 [main_end]: the programmer runs the new main
//                                  firmware and reports status/updated_firmware_version;
//                                  0x55 when a check did not match or the byte is not 0xFF
// A command byte that does not belong is not answered, and the programmer waits on; it
// keeps running its old main firmware until the new one came whole, so a broken update can
// simply be repeated.
#include "sim/programmer_sim.h"
#include "sim/sim_exchange.h"

namespace {

constexpr uint8_t REFUSE = 0x55;
constexpr uint8_t END = 0xFF;
constexpr uint8_t SEED = 0x36;
constexpr uint8_t MODE = 0x46;
constexpr uint8_t START = 0x00;
constexpr uint8_t WRITE = 0x36;

class MainFirmware : public SimExchange {
public:
    explicit MainFirmware(ProgrammerSim &device) : m_device(device) {}

    bool take(uint8_t b) override
    {
        switch (m_step) {
        case Step::mode:
            return expect(b, MODE, "main_mode", Step::start);
        case Step::start:
            return expect(b, START, "main_start", Step::write);
        case Step::write:
            return expect(b, WRITE, "main_write", Step::address);
        case Step::address:
            m_frame.append(char(b));
            if (m_frame.size() < 3)
                return true;
            if (m_frame != QByteArray("\x00\x00\x36", 3))
                return refuse("main_address");
            m_frame.clear();
            m_step = Step::count;
            return m_device.ack("main_address");
        case Step::count:
            return count(b);
        case Step::data:
            return data(b);
        case Step::end:
            if (b != END || m_broken)
                return refuse("main_end");
            if (m_device.ack("main_end")) {
                SimDeviceState &state = m_device.state();
                state.updated_firmware_version = state.status.updated_firmware_version;
                state.main_firmware = m_image;
                m_device.memory_changed();
            }
            return false;
        }
        return false;
    }

private:
    enum class Step { mode, start, write, address, count, data, end };

    bool expect(uint8_t b, uint8_t wanted, const char *step, Step next)
    {
        if (b != wanted)
            return true;
        m_step = next;
        return m_device.ack(step);
    }

    bool refuse(const char *step)
    {
        m_device.reply(step, QByteArray(1, char(REFUSE)));
        return false;
    }

    bool count(uint8_t b)
    {
        m_frame.append(char(b));
        if (m_frame.size() < 3)
            return true;
        const uint8_t high = uint8_t(m_frame[0]);
        const uint8_t low = uint8_t(m_frame[1]);
        const int words = high << 8 | low;
        if (uint8_t(m_frame[2]) != uint8_t(low ^ SEED ^ high) || words == 0)
            return refuse("main_word_count");
        m_left = 2 * words + words / 2 + (words & 1);
        m_frame.clear();
        m_step = Step::data;
        return m_device.ack("main_word_count");
    }

    bool data(uint8_t b)
    {
        m_frame.append(char(b));
        if (m_frame.size() == 5) {
            uint8_t x = m_check;
            for (int i = 3; i >= 0; --i) {
                m_image.append(m_frame[i]);
                x ^= uint8_t(m_frame[i]);
            }
            m_broken |= x != uint8_t(m_frame[4]);
            m_check = uint8_t(m_frame[4]);
            m_frame.clear();
        }
        if (--m_left == 0)
            m_step = Step::end;
        return true;
    }

    ProgrammerSim &m_device;
    Step m_step = Step::mode;
    QByteArray m_frame;
    QByteArray m_image;
    int m_left = 0;
    uint8_t m_check = SEED;
    bool m_broken = false;
};

} // namespace

std::unique_ptr<SimExchange> sim_start_main_firmware(ProgrammerSim &device)
{
    if (!device.ack("main_select"))
        return nullptr;
    return std::make_unique<MainFirmware>(device);
}
