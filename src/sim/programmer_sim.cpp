/*
 * Runs the emulated programmer. receive hands each host byte to the current exchange or starts a
 * new one. Exchanges answer through reply, which queues timed bytes in m_outgoing, and arrived
 * passes those bytes to the bridge once their time has come and the bridge has room. An injected
 * fault fires at most once, guarded by m_fault_fired: an unplug counts taken bytes, and the other
 * kinds count replies or match a step name. The storage file is read at power-up, read again by
 * meet_storage only when its encoded bytes differ from m_storage_seen, and rewritten by
 * memory_changed.
 */
#include "sim/programmer_sim.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "sim/sim_exchange.h"
#include "sim/sim_storage_file.h"

ProgrammerSim::ProgrammerSim(SimConfig config) : m_config(std::move(config)), m_state(initial_device_state(m_config))
{
}

ProgrammerSim::~ProgrammerSim() = default;

int ProgrammerSim::family() const
{
    // SIM_FOLLOW_HOST makes the family come from the device state; any other configured value
    // wins.
    return m_config.chip_type == SIM_FOLLOW_HOST ? m_state.family : m_config.chip_type;
}

void ProgrammerSim::plug()
{
    m_plugged = true;
    ++m_power_ups;
    m_exchange.reset();
    m_outgoing.clear();
    m_held_back = false;
    m_state.brix_session = false;
    m_state.main_firmware_awaited = false;
    m_stall_until_us = 0;
    m_io_error = false;
    // Plugging in again spends an unplug fault, so it never powers the programmer down a second
    // time.
    if (m_config.fault.kind == SimFaultKind::unplug)
        m_fault_fired = true;
}

bool ProgrammerSim::receive(uint8_t byte, int64_t now_us)
{
    if (!m_plugged)
        return false;
    const SimFault &f = m_config.fault;
    // With unplug_after 3, three bytes are taken and the fourth finds the programmer gone, because
    // the check runs before m_taken counts the byte.
    if (f.kind == SimFaultKind::unplug && !m_fault_fired && m_taken >= f.unplug_after) {
        m_fault_fired = true;
        m_plugged = false;
        m_exchange.reset();
        m_outgoing.clear();
        m_held_back = false;
        return false;
    }
    m_now_us = now_us;
    // An exchange whose last activity either way is older than the idle time-out is dropped, so
    // this byte starts a fresh one.
    if (m_exchange && now_us - m_last_activity_us > int64_t(m_config.idle_timeout_ms) * 1000)
        m_exchange.reset();
    // The max is needed because queued replies set activity to their future arrival time, which
    // can be later than now_us.
    m_last_activity_us = std::max(m_last_activity_us, now_us);
    ++m_taken;
    if (m_recording)
        m_received.append(char(byte));
    if (m_exchange) {
        if (!m_exchange->take(byte))
            m_exchange.reset();
    } else {
        // A null result leaves the programmer waiting for a command, so the next byte tries to
        // start an exchange again.
        m_exchange = sim_start_exchange(*this, byte);
    }
    return true;
}

QByteArray ProgrammerSim::arrived(int64_t now_us, int64_t room)
{
    QByteArray out;
    while (!m_outgoing.empty() && m_outgoing.front().at_us <= now_us && out.size() < room) {
        out.append(char(m_outgoing.front().byte));
        m_outgoing.pop_front();
    }
    // If the last call left due bytes behind for lack of room, the read that frees room counts as
    // activity, so the idle time-out runs from that read.
    if (m_held_back && !out.isEmpty())
        m_last_activity_us = std::max(m_last_activity_us, now_us);
    m_held_back = !m_outgoing.empty() && m_outgoing.front().at_us <= now_us;
    return out;
}

bool ProgrammerSim::power_up_storage(QString *problem)
{
    const QString &path = m_config.storage;
    if (path.isEmpty())
        return true;
    const QFileInfo file(path);
    if (file.exists()) {
        SimStorage storage;
        if (!sim_read_storage(path, &storage, problem))
            return false;
        take_storage(storage);
    } else if (!file.absoluteDir().exists()) {
        *problem = QStringLiteral("%1: its folder does not exist").arg(path);
        return false;
    }
    if (m_config.burns > 0)
        simulate_burns(m_config.burns);
    return true;
}

void ProgrammerSim::take_storage(const SimStorage &storage)
{
    m_state.project = storage.project;
    m_state.status.hardware_version = storage.hardware_version;
    m_state.loaded_family = storage.loaded_family;
    m_state.updated_firmware_version = storage.updated_firmware_version;
    // Keeps the encoded bytes so meet_storage can tell whether another process has changed the
    // file since.
    m_storage_seen = sim_encode_storage(storage);
}

void ProgrammerSim::meet_storage()
{
    if (m_config.storage.isEmpty() || !QFileInfo::exists(m_config.storage))
        return;
    SimStorage storage;
    QString problem;
    if (!sim_read_storage(m_config.storage, &storage, &problem)) {
        qWarning("programmer emulator: %s", qPrintable(problem));
        return;
    }
    if (sim_encode_storage(storage) != m_storage_seen)
        take_storage(storage);
}

void ProgrammerSim::simulate_burns(int per_channel)
{
    m_state.project.simulate_burns(per_channel);
    memory_changed();
}

void ProgrammerSim::memory_changed()
{
    if (m_config.storage.isEmpty())
        return;
    SimStorage storage;
    storage.hardware_version = m_state.status.hardware_version;
    storage.loaded_family = m_state.loaded_family;
    storage.updated_firmware_version = m_state.updated_firmware_version;
    storage.project = m_state.project;
    QString problem;
    if (!sim_write_storage(m_config.storage, storage, &problem))
        qWarning("programmer emulator: %s", qPrintable(problem));
    else
        m_storage_seen = sim_encode_storage(storage);
}

int64_t ProgrammerSim::next_arrival_us() const
{
    return m_outgoing.empty() ? -1 : m_outgoing.front().at_us;
}

bool ProgrammerSim::take_io_error()
{
    const bool pending = m_io_error;
    m_io_error = false;
    return pending;
}

void ProgrammerSim::queue(const QByteArray &bytes, int64_t delay_us)
{
    // A reply never overtakes one still on its way.
    int64_t at = m_now_us + delay_us;
    if (!m_outgoing.empty())
        at = std::max(at, m_outgoing.back().at_us);
    for (char c : bytes)
        m_outgoing.push_back({uint8_t(c), at});
    m_last_activity_us = std::max(m_last_activity_us, at);
}

bool ProgrammerSim::reply(const char *step, const QByteArray &bytes)
{
    ++m_replies;
    if (m_recording)
        m_reply_steps.append(QLatin1String(step));
    const SimFault &f = m_config.fault;
    // Unplug faults fire in receive, not here.
    const bool at_reply = f.kind != SimFaultKind::none && f.kind != SimFaultKind::unplug;
    // The fault hits the reply numbered fault.exchange, counted from 1, or the first reply whose
    // step name matches, and only once.
    const bool hit = !m_fault_fired && at_reply &&
                     ((f.exchange > 0 && f.exchange == m_replies) ||
                      (!f.step.isEmpty() && f.step == QLatin1String(step)));
    if (!hit) {
        queue(bytes, 0);
        return true;
    }
    m_fault_fired = true;
    switch (f.kind) {
    case SimFaultKind::byte:
        queue(QByteArray(1, char(f.byte)), 0);
        return false;
    case SimFaultKind::short_reply:
        // For a one-byte acknowledgement nothing is sent.
        queue(bytes.left(bytes.size() - 1), 0);
        return false;
    case SimFaultKind::late:
        // The reply arrives delay_ms late, but the exchange goes on.
        queue(bytes, f.delay_ms * 1000);
        return true;
    case SimFaultKind::write_stall:
        queue(bytes, 0);
        // The bridge holds further host bytes back until this time.
        m_stall_until_us = m_now_us + f.delay_ms * 1000;
        return true;
    case SimFaultKind::io_error:
        queue(bytes, 0);
        m_io_error = true;
        return true;
    case SimFaultKind::silence:
    case SimFaultKind::none:
    case SimFaultKind::unplug:
        break;
    }
    // Silence queues nothing and ends the exchange.
    return false;
}
