// BrixTool's commands on the programmer: each is one exchange of the session, run by the
// device side in sim/brix_device.h over the programmer's target memory.
#include "sim/programmer_sim.h"
#include "sim/sim_exchange.h"

namespace {

class BrixExchange : public SimExchange {
public:
    explicit BrixExchange(ProgrammerSim &device) : m_device(device) {}
    // Ended or abandoned, the device waits for a command again.
    ~BrixExchange() override { m_device.brix().host_gave_up(); }

    bool take(uint8_t byte) override
    {
        m_device.brix().on_byte(byte, reply());
        return !m_device.brix().idle();
    }

    BrixDevice::Reply reply()
    {
        return [this](const char *step, const QByteArray &bytes) { return m_device.reply(step, bytes); };
    }

private:
    ProgrammerSim &m_device;
};

} // namespace

std::unique_ptr<SimExchange> sim_start_brix_exchange(ProgrammerSim &device, uint8_t first)
{
    auto exchange = std::make_unique<BrixExchange>(device);
    if (!exchange->take(first))
        return nullptr;
    return exchange;
}
