// Any emulator configuration text: either it is refused with problems, or every value it
// gives lies in the range the emulator relies on.
#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

#include "sim/sim_config.h"

#include "../fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList problems;
    // Any problem means the text was refused; only accepted text has its values checked.
    const SimConfig c = parse_sim_config(QByteArray(reinterpret_cast<const char *>(data), int(size)),
                                         QStringLiteral("fuzz.ini"), &problems);
    if (!problems.isEmpty())
        return 0;
    // The device window of count slots from index must end within five slots: index 3 with count 2
    // covers 3 and 4, while index 4 with count 2 fails.
    require(c.index == SIM_NO_DEVICE || (c.index >= 0 && c.index + c.count <= 5));
    require(c.count >= 1 && c.count <= 5);
    for (int f : c.foreign) {
        // Each foreign slot is in 0 to 4, is listed once, and lies outside the device window.
        require(f >= 0 && f <= 4 && c.foreign.count(f) == 1);
        require(c.index == SIM_NO_DEVICE || f < c.index || f >= c.index + c.count);
    }
    require(c.chip_type == SIM_FOLLOW_HOST || (c.chip_type >= 1 && c.chip_type <= 10));
    require(c.status.firmware_kind == SIM_FOLLOW_HOST || (c.status.firmware_kind >= 0 && c.status.firmware_kind <= 0xFF));
    require(c.idle_timeout_ms >= 1);
    require(c.bridge.latency_ms >= 1 && c.bridge.latency_ms <= 255);
    const SimFault &f = c.fault;
    // Faults other than none and unplug need exactly one trigger, either an exchange number or a
    // step name; those two kinds need neither.
    const bool at_reply = f.kind != SimFaultKind::none && f.kind != SimFaultKind::unplug;
    if (at_reply)
        require((f.exchange > 0) != !f.step.isEmpty());
    else
        require(f.exchange == 0 && f.step.isEmpty());
    require(f.delay_ms >= 0 && f.unplug_after >= 0);
    return 0;
}
