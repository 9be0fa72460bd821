// The programmer's side of writing and clearing its hardware version. Host bytes -> reply
// [step name]:
//   0x0E, high, low             -> 0x88 [hw_version]: the version is high * 256 + low
//                                  (major * 100 + minor; 0xFFFF clears it), reported in
//                                  the status record and kept in the storage file; 0x36
//                                  refuses a version of more than two major digits (above
//                                  9999, other than 0xFFFF) and keeps the old one
#include "sim/programmer_sim.h"
#include "sim/sim_exchange.h"

namespace {

constexpr uint8_t REFUSE = 0x36;
constexpr uint16_t NOT_SET = 0xFFFF;
constexpr uint16_t HIGHEST_VERSION = 9999;

class HardwareVersion : public SimExchange {
public:
    explicit HardwareVersion(ProgrammerSim &device) : m_device(device) {}

    bool take(uint8_t b) override
    {
        m_bytes.append(char(b));
        if (m_bytes.size() < 2)
            return true;
        const uint16_t version = uint16_t(uint8_t(m_bytes[0]) << 8 | uint8_t(m_bytes[1]));
        if (version != NOT_SET && version > HIGHEST_VERSION) {
            m_device.reply("hw_version", QByteArray(1, char(REFUSE)));
            return false;
        }
        if (m_device.ack("hw_version")) {
            m_device.state().status.hardware_version = version;
            m_device.memory_changed();
        }
        return false;
    }

private:
    ProgrammerSim &m_device;
    QByteArray m_bytes;
};

} // namespace

std::unique_ptr<SimExchange> sim_start_hardware_version(ProgrammerSim &device)
{
    return std::make_unique<HardwareVersion>(device);
}
