// The programmer's side of the opening sequence that every operation starts with. The
// programmer expects each byte in its place: a byte that does not belong there is not
// answered, and the programmer goes on waiting for the right one (its idle time-out ends
// the wait). Once the opening is accepted, the operation's data phase, if it has one
// (sim_start_data_phase), takes the bytes that follow within the same exchange.
#include "sim/programmer_sim.h"
#include "sim/sim_bytes.h"
#include "sim/sim_exchange.h"
#include "sim/sim_family.h"

namespace {

constexpr uint8_t ACK = 0x88;
constexpr uint8_t REFUSE = 0x55;
constexpr uint8_t ENCRYPTED = 0xAA;
constexpr uint8_t STORAGE = 3;
constexpr uint8_t CHIP_NAME = 0x53;
constexpr int CHIP_NAME_SIZE = 10;
constexpr uint8_t ID_CHECK = 0x0D;
constexpr uint8_t START = 0x00;
constexpr uint8_t READ_ID = 0x9B;
constexpr uint8_t END_OF_ID = 0xFF;
constexpr uint8_t CUSTOM_DATA = 0x0B;

class Opening : public SimExchange {
public:
    Opening(ProgrammerSim &device, uint8_t command) : m_device(device), m_family(device.family())
    {
        m_record.command = command;
    }

    // The select's acknowledgements; false when the exchange ended there.
    bool select()
    {
        if (!m_device.ack("select"))
            return false;
        if (!storage() && sim_family_sends_extra_acks(m_family) && !m_device.ack("select_ack"))
            return false;
        m_step = storage() ? Step::operate_first : Step::vpp;
        return true;
    }

    bool take(uint8_t b) override
    {
        if (m_data_phase)
            return m_data_phase->take(b);
        switch (m_step) {
        case Step::operate_first:
            return operate(b, Step::vpp);
        case Step::vpp:
            m_record.vpp = b;
            m_step = names_chip() ? Step::name_command : after_name();
            return m_device.ack("vpp");
        case Step::name_command:
            if (b == CHIP_NAME)
                m_step = Step::name;
            return true;
        case Step::name:
            m_record.chip_name.append(char(b));
            if (m_record.chip_name.size() < CHIP_NAME_SIZE)
                return true;
            m_step = after_name();
            return m_device.ack("chip_name");
        case Step::id_or_start:
            if (b == ID_CHECK) {
                m_step = Step::id_start;
                return true;
            }
            return start(b);
        case Step::start:
            return start(b);
        case Step::id_start:
            return expect(b, START, "id_start", Step::read_id);
        case Step::read_id:
            if (b != READ_ID)
                return true;
            m_step = Step::id_end;
            return m_device.ack("read_id") && m_device.reply("id_data", chip_id());
        case Step::id_end:
            return expect(b, END_OF_ID, "id_end", Step::start);
        case Step::operate_late:
            return operate(b, Step::address);
        case Step::address: {
            const Frame f = frame_byte(b, "address", &m_record.address);
            if (f == Frame::accepted)
                m_step = Step::byte_sum;
            return f != Frame::ended;
        }
        case Step::byte_sum: {
            const Frame f = frame_byte(b, "byte_sum", &m_record.byte_sum);
            return f == Frame::accepted ? after_frames() : f == Frame::incomplete;
        }
        case Step::custom_data_answer:
            // The host goes on with ACK, or gives up with 0x55.
            return b == ACK && opened();
        }
        return false;
    }

private:
    enum class Step {
        operate_first,
        vpp,
        name_command,
        name,
        id_or_start,
        start,
        id_start,
        read_id,
        id_end,
        operate_late,
        address,
        byte_sum,
        custom_data_answer,
    };

    bool storage() const { return m_record.command == STORAGE; }
    // The OTP family names its chip on online targets, and sends its header fields as two bytes there.
    bool names_chip() const { return sim_family_is_otp(m_family) && !storage(); }
    // Only the online targets of both memory widths check the chip's ID, when the host asks.
    Step after_name() const { return m_record.command == 1 || m_record.command == 2 ? Step::id_or_start : Step::start; }

    QByteArray chip_id() const
    {
        const uint16_t id = m_device.state().chip_id;
        QByteArray out;
        out.append(char(id >> 8));
        out.append(char(id & 0xFF));
        out.append('\0');
        return out;
    }

    bool expect(uint8_t b, uint8_t wanted, const char *step, Step next)
    {
        if (b != wanted)
            return true;
        m_step = next;
        return m_device.ack(step);
    }

    bool start(uint8_t b)
    {
        return expect(b, START, "start", storage() ? Step::address : Step::operate_late);
    }

    bool operate(uint8_t b, Step next)
    {
        m_record.operate = b;
        const uint8_t answer = m_device.config().operate_reply;
        m_step = next;
        return m_device.reply("operate", QByteArray(1, char(answer))) && answer != REFUSE && answer != ENCRYPTED;
    }

    enum class Frame { incomplete, accepted, ended };

    // Collects one header frame and checks its check byte: ACK, or a refusal that ends the
    // exchange.
    Frame frame_byte(uint8_t b, const char *step, uint32_t *value)
    {
        m_frame.append(char(b));
        const int length = names_chip() ? 3 : 5;
        if (m_frame.size() < length)
            return Frame::incomplete;
        int sum = 0;
        uint32_t v = 0;
        for (int i = 0; i < length - 1; ++i) {
            sum += sim_bit_count(uint8_t(m_frame[i]));
            v = v << 8 | uint8_t(m_frame[i]);
        }
        const bool intact = uint8_t(sum) == uint8_t(m_frame[length - 1]);
        m_frame.clear();
        if (!intact) {
            m_device.reply(step, QByteArray(1, char(REFUSE)));
            return Frame::ended;
        }
        *value = v;
        return m_device.ack(step) ? Frame::accepted : Frame::ended;
    }

    bool after_frames()
    {
        if (m_record.operate == CUSTOM_DATA) {
            m_step = Step::custom_data_answer;
            return m_device.reply("custom_data", QByteArray(1, char(m_device.config().custom_data_reply)));
        }
        return opened();
    }

    bool opened()
    {
        const bool extra_ack = !storage() && sim_family_sends_extra_acks(m_family) &&
                               (m_record.operate == 0x2C || m_record.operate == 0x80);
        if (extra_ack && !m_device.ack("operate_ack"))
            return false;
        SimDeviceState &state = m_device.state();
        state.opening = m_record;
        ++state.operations_opened;
        m_data_phase = sim_start_data_phase(m_device, m_record);
        return m_data_phase != nullptr;
    }

    ProgrammerSim &m_device;
    const int m_family;
    SimOpeningRecord m_record;
    Step m_step = Step::vpp;
    QByteArray m_frame;
    std::unique_ptr<SimExchange> m_data_phase;
};

} // namespace

std::unique_ptr<SimExchange> sim_start_opening(ProgrammerSim &device, uint8_t command)
{
    auto opening = std::make_unique<Opening>(device, command);
    if (!opening->select())
        return nullptr;
    return opening;
}
