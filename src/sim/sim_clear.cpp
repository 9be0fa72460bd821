// The programmer's side of clearing its stored project. Host bytes -> reply [step name]:
//   0x06                        -> 0x88 [clear]
//   0x02                        -> 0x88 [clear_confirm]: the project (record, user data,
//                                  program, firmware, voice data, counters, custom data) is
//                                  gone; firmware and hardware version stay
// Another byte after 0x06 is not answered, and the programmer waits on for 0x02.
#include "sim/programmer_sim.h"
#include "sim/sim_exchange.h"

namespace {

constexpr uint8_t CONFIRM = 0x02;

class Clear : public SimExchange {
public:
    explicit Clear(ProgrammerSim &device) : m_device(device) {}

    bool take(uint8_t b) override
    {
        if (b != CONFIRM)
            return true;
        if (m_device.ack("clear_confirm")) {
            m_device.state().project = SimStoredProject();
            m_device.memory_changed();
        }
        return false;
    }

private:
    ProgrammerSim &m_device;
};

} // namespace

std::unique_ptr<SimExchange> sim_start_clear(ProgrammerSim &device)
{
    if (!device.ack("clear"))
        return nullptr;
    return std::make_unique<Clear>(device);
}
