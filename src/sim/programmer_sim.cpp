#include "sim/programmer_sim.h"

namespace {

constexpr uint8_t ACK = 0x88;
constexpr uint8_t REFUSE = 0x55;

int bits(uint8_t b)
{
    int n = 0;
    for (; b; b &= b - 1)
        ++n;
    return n;
}

void put16(QByteArray &out, uint16_t v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

} // namespace

ProgrammerSim::ProgrammerSim(SimConfig config) : m_config(std::move(config)) {}

void ProgrammerSim::plug()
{
    m_plugged = true;
    m_state = State::idle;
    m_output.clear();
    if (m_config.fault.kind == SimFaultKind::unplug)
        m_fault_fired = true;
}

int64_t ProgrammerSim::receive(const unsigned char *data, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        if (!m_plugged)
            return i;
        const SimFault &f = m_config.fault;
        if (f.kind == SimFaultKind::unplug && !m_fault_fired && m_received.size() >= f.unplug_after) {
            m_fault_fired = true;
            m_plugged = false;
            m_output.clear();
            return i;
        }
        m_received.append(char(data[i]));
        on_byte(data[i]);
    }
    return n;
}

int64_t ProgrammerSim::take(unsigned char *out, int64_t n)
{
    const int64_t k = std::min<int64_t>(n, m_output.size());
    std::copy(m_output.constBegin(), m_output.constBegin() + k, out);
    m_output.remove(0, int(k));
    return k;
}

void ProgrammerSim::host_gave_up()
{
    m_state = State::idle;
    m_brix.host_gave_up();
}

void ProgrammerSim::start_session()
{
    purge_output();
    m_brix_session = false;
    m_brix.host_gave_up();
}

bool ProgrammerSim::reply(const char *step, const QByteArray &bytes)
{
    m_reply_steps.append(QLatin1String(step));
    const SimFault &f = m_config.fault;
    const bool hit = !m_fault_fired && f.kind != SimFaultKind::none && f.kind != SimFaultKind::unplug &&
                     ((f.exchange > 0 && f.exchange == m_reply_steps.size()) ||
                      (!f.step.isEmpty() && f.step == QLatin1String(step)));
    if (!hit) {
        m_output.append(bytes);
        return true;
    }
    m_fault_fired = true;
    if (f.kind == SimFaultKind::byte)
        m_output.append(char(f.byte));
    else if (f.kind == SimFaultKind::short_reply)
        m_output.append(bytes.left(bytes.size() - 1));
    m_state = State::idle;
    return false;
}

QByteArray ProgrammerSim::status_record() const
{
    const SimStatus &s = m_config.status;
    QByteArray r;
    put16(r, s.vpp1);
    put16(r, s.vpp2);
    put16(r, s.vpp3);
    put16(r, s.vdd);
    put16(r, s.firmware_version);
    put16(r, uint16_t(s.temperature));
    put16(r, s.hardware_version);
    r.append(char(s.vpp_fault));
    r.append(char(s.firmware_kind));
    return r;
}

void ProgrammerSim::on_byte(uint8_t b)
{
    if (m_brix_session) {
        m_brix.on_byte(b, [this](const char *step, const QByteArray &bytes) { return reply(step, bytes); });
        return;
    }
    switch (m_state) {
    case State::idle:
        on_idle(b);
        return;
    case State::host_version:
        m_state = State::idle;
        m_host_version = uint16_t(m_host_version << 8 | b);
        return;
    case State::operate_first:
        m_state = State::vpp;
        on_operate(b);
        return;
    case State::vpp:
        m_op.vpp = b;
        m_state = State::after_vpp;
        ack("vpp");
        return;
    case State::after_vpp:
        if (b == 0x53) {
            m_op.chip_name.clear();
            m_state = State::chip_name;
        } else if (b == 0x0D) {
            m_state = State::id_check;
        } else if (b == 0x00) {
            m_state = m_op.command == 3 ? State::address : State::start_done;
            ack("start");
        }
        return;
    case State::chip_name:
        m_op.chip_name.append(char(b));
        if (m_op.chip_name.size() == 10) {
            m_op.short_frames = true;
            m_state = State::after_vpp;
            ack("chip_name");
        }
        return;
    case State::id_check:
        if (b == 0x00) {
            ack("id_start");
        } else if (b == 0x9B) {
            QByteArray id;
            put16(id, m_config.chip_id);
            id.append('\0');
            if (ack("read_id"))
                reply("id_data", id);
        } else if (b == 0xFF) {
            m_state = State::after_vpp;
            ack("id_end");
        }
        return;
    case State::start_done:
        m_state = State::address;
        on_operate(b);
        return;
    case State::address:
        if (on_frame_byte(b, "address", &m_op.address))
            m_state = State::byte_sum;
        return;
    case State::byte_sum:
        if (on_frame_byte(b, "byte_sum", &m_op.byte_sum))
            open_data_phase();
        return;
    case State::custom_data:
        // The host answers 0x88 to go on or 0x55 to give up.
        m_state = State::idle;
        if (b == ACK)
            ++m_operations_opened;
        return;
    }
}

void ProgrammerSim::on_idle(uint8_t b)
{
    switch (b) {
    case 0xE0:
        ack("hello");
        return;
    case 0xE4:
        m_brix_session = true;
        on_byte(b);
        return;
    case 0x00:
        m_host_version = 0;
        m_state = State::host_version;
        return;
    case 0x92:
    case 0x93:
        if (ack("status"))
            reply("status_data", status_record());
        return;
    case 0x01:
    case 0x02:
    case 0x03:
        on_select(b);
        return;
    default:
        if (b >= 0x70 && b <= 0x78)
            on_select(b);
        // Anything else is not a command: no answer.
        return;
    }
}

void ProgrammerSim::on_select(uint8_t command)
{
    m_op = Operation();
    m_op.command = command;
    m_state = command == 3 ? State::operate_first : State::vpp;
    if (ack("select") && command != 3 && extra_acks())
        ack("select_ack");
}

void ProgrammerSim::on_operate(uint8_t b)
{
    m_op.operate = b;
    const uint8_t answer = m_config.operate_reply;
    if (reply("operate", QByteArray(1, char(answer))) && (answer == REFUSE || answer == 0xAA))
        m_state = State::idle;
}

bool ProgrammerSim::on_frame_byte(uint8_t b, const char *step, uint32_t *value)
{
    m_op.frame.append(char(b));
    const int length = m_op.short_frames ? 3 : 5;
    if (m_op.frame.size() < length)
        return false;
    const QByteArray frame = m_op.frame;
    m_op.frame.clear();
    int sum = 0;
    uint32_t v = 0;
    for (int i = 0; i < length - 1; ++i) {
        sum += bits(uint8_t(frame[i]));
        v = v << 8 | uint8_t(frame[i]);
    }
    if (uint8_t(sum) != uint8_t(frame[length - 1])) {
        reply(step, QByteArray(1, char(REFUSE)));
        m_state = State::idle;
        return false;
    }
    *value = v;
    return ack(step);
}

void ProgrammerSim::open_data_phase()
{
    m_state = State::idle;
    if (m_op.operate == 0x0B) {
        if (reply("custom_data", QByteArray(1, char(m_config.custom_data_reply))))
            m_state = State::custom_data;
        return;
    }
    if (m_op.command != 3 && extra_acks() && (m_op.operate == 0x2C || m_op.operate == 0x80)) {
        if (!ack("operate_ack"))
            return;
    }
    ++m_operations_opened;
}
