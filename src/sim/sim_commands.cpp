// The commands the programmer takes while it waits for one: the hello, the host version
// frame, the status query, the burn counters and the target selects that open an
// operation.
//   0x05 -> 0x88 [counters], then four 16-bit burn counters and the stored program CRC-16,
//           big-endian [counters_data] (SimStoredProject::counters_reply)
#include "sim/programmer_sim.h"
#include "sim/sim_exchange.h"
#include "sim/sim_family.h"

namespace {

constexpr uint8_t HELLO = 0xE0;
constexpr uint8_t BRIX_HELLO = 0xE4;
constexpr uint8_t HOST_VERSION = 0x00;
constexpr uint8_t STATUS_QUERY_OTP = 0x92;
constexpr uint8_t STATUS_QUERY_FLASH = 0x93;
constexpr uint8_t COUNTERS = 0x05;
constexpr uint8_t STORAGE = 0x03;
constexpr uint8_t DOWNLOAD = 0x36;
constexpr uint8_t FIRST_VERIFY = 0x2C;
constexpr uint8_t LAST_VERIFY = 0x2F;
constexpr uint8_t FIRST_FAMILY_TARGET = 0x70;
constexpr uint8_t LAST_FAMILY_TARGET = 0x78;

// 0x00 and one more byte: the host's version.
class HostVersion : public SimExchange {
public:
    explicit HostVersion(ProgrammerSim &device) : m_device(device) {}
    bool take(uint8_t byte) override
    {
        m_device.state().host_version = byte;
        return false;
    }

private:
    ProgrammerSim &m_device;
};

void answer_status_query(ProgrammerSim &device, uint8_t query)
{
    // The query byte is how the host names its family.
    SimDeviceState &state = device.state();
    if (query == STATUS_QUERY_OTP)
        state.family = SIM_OTP_FAMILY;
    else if (sim_family_is_otp(state.family))
        state.family = SIM_FIRST_FLASH_FAMILY;
    if (device.ack("status"))
        device.reply("status_data", sim_status_record(state, query));
}

} // namespace

std::unique_ptr<SimExchange> sim_start_exchange(ProgrammerSim &device, uint8_t first)
{
    SimDeviceState &state = device.state();
    if (first == BRIX_HELLO)
        state.brix_session = true;
    else if (first == HELLO)
        state.brix_session = false;
    if (state.brix_session)
        return sim_start_brix_exchange(device, first);
    switch (first) {
    case HELLO:
        device.ack("hello");
        return nullptr;
    case HOST_VERSION:
        return std::make_unique<HostVersion>(device);
    case STATUS_QUERY_OTP:
    case STATUS_QUERY_FLASH:
        answer_status_query(device, first);
        return nullptr;
    case COUNTERS:
        if (device.ack("counters"))
            device.reply("counters_data", state.project.counters_reply());
        return nullptr;
    case 0x01:
    case 0x02:
    case STORAGE:
        return sim_start_opening(device, first);
    default:
        if (first >= FIRST_FAMILY_TARGET && first <= LAST_FAMILY_TARGET)
            return sim_start_opening(device, first);
        return nullptr; // not a command: no answer
    }
}

std::unique_ptr<SimExchange> sim_start_data_phase(ProgrammerSim &device, const SimOpeningRecord &opening)
{
    if (opening.command != STORAGE)
        return nullptr;
    if (opening.operate == DOWNLOAD)
        return sim_start_download(device, opening);
    if (opening.operate >= FIRST_VERIFY && opening.operate <= LAST_VERIFY)
        return sim_start_verify(device, opening);
    return nullptr;
}
