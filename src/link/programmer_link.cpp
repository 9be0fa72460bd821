/*
 * Runs the opening dialogue with the programmer, reading the chip settings it was built with and
 * the header an operation fills in. begin_operation drives the private steps in a fixed order
 * (target, operate or extra ACK, voltage, chip name, ID check, start, operate, frames, custom
 * data, trailing ACK), while begin_transfer takes a shorter fixed-voltage path. Each step writes,
 * waits for ACK and on failure goes through fail, so a chain stops at the first false.
 */
#include "link/programmer_link.h"

#include <QByteArray>

#include "config/chip_settings.h"
#include "config/report_colours.h"
#include "link/frames.h"

namespace {

constexpr unsigned char ACK = USB::ACK;
constexpr unsigned char REFUSED = 0x55;
constexpr unsigned char ENCRYPTED = 0xAA;
constexpr unsigned char PROGRAMMER_STORAGE = 3;
constexpr unsigned char CHIP_NAME_COMMAND = 0x53;
constexpr unsigned char ID_CHECK_REQUEST = 0x0D;
constexpr unsigned char START = 0x00;
constexpr unsigned char READ_ID = 0x9B;
constexpr unsigned char END_OF_ID = 0xFF;
constexpr unsigned char TRANSFER_VPP = 0x44; // 6.8 V
constexpr unsigned char CUSTOM_DATA_OPERATE = 0x0B;
constexpr unsigned char NO_CUSTOM_DATA = 0x01;

const QColor red = report_colour(ReportKind::error);
const QColor black = report_colour(ReportKind::progress);

} // namespace

ProgrammerLink::ProgrammerLink(const ChipSettings &chip, Reporter report) : m_chip(chip), m_report(std::move(report))
{
}

// Returning false lets a step end as "step() || fail(...)", which yields false exactly when the
// step fails.
bool ProgrammerLink::fail(const QString &key, const QColor &colour)
{
    m_report(key, colour);
    return false;
}

bool ProgrammerLink::send_host_version()
{
    static const unsigned char frame[2] = {0x00, 0x04};
    return m_usb.write(frame, sizeof frame) || fail(QStringLiteral("COMMUNICATION_ERROR/sent_version_error"), red);
}

bool ProgrammerLink::select_target(unsigned char command, const QColor &colour)
{
    return m_usb.send_command(command) || fail(QStringLiteral("COMMUNICATION_ERROR/sent_chip_type_error"), colour);
}

// REFUSED or no reply gives the operate error, ENCRYPTED its own message, and any other reply byte
// is accepted; colour is red when this follows the target directly, black later on.
bool ProgrammerLink::select_operate(unsigned char operate, const QColor &colour)
{
    unsigned char reply = 0;
    if (!m_usb.write_byte(operate) || !m_usb.read_byte(&reply) || reply == REFUSED)
        return fail(QStringLiteral("COMMUNICATION_ERROR/sent_operate_error"), colour);
    if (reply == ENCRYPTED)
        return fail(QStringLiteral("COMMUNICATION_ERROR/sent_operate_encrypt"), colour);
    return true;
}

bool ProgrammerLink::send_vpp(int code)
{
    // A catalogue value that does not fit the byte would ask for some other voltage.
    if (code >= 0 && code <= 0xFF && m_usb.write_byte(static_cast<unsigned char>(code)) && m_usb.read_ack())
        return true;
    return fail(QStringLiteral("COMMUNICATION_ERROR/sent_vpp_error"), black);
}

bool ProgrammerLink::send_chip_name()
{
    const QByteArray name = chip_name_frame(m_chip.chip_name);
    if (m_usb.write_byte(CHIP_NAME_COMMAND) &&
        m_usb.write(reinterpret_cast<const unsigned char *>(name.constData()), uint32_t(name.size())) &&
        m_usb.read_ack())
        return true;
    return fail(QStringLiteral("COMMUNICATION_ERROR/sent_chip_name_error"), black);
}

bool ProgrammerLink::send_start()
{
    return (m_usb.write_byte(START) && m_usb.read_ack()) ||
           fail(QStringLiteral("COMMUNICATION_ERROR/sent_start_error"), black);
}

// Both frames come from m_header, so it must be filled first; the byte-sum frame is built and sent
// only after the address frame is ACKed.
bool ProgrammerLink::send_frames(FrameLayout layout)
{
    const QByteArray address = header_frame(m_header.address, layout);
    if (!m_usb.write(reinterpret_cast<const unsigned char *>(address.constData()), uint32_t(address.size())) ||
        !m_usb.read_ack())
        return fail(QStringLiteral("COMMUNICATION_ERROR/sent_address_error"), black);
    const QByteArray byte_sum = header_frame(m_header.byte_sum, layout);
    if (!m_usb.write(reinterpret_cast<const unsigned char *>(byte_sum.constData()), uint32_t(byte_sum.size())) ||
        !m_usb.read_ack())
        return fail(QStringLiteral("COMMUNICATION_ERROR/sent_byte_sum_error"), black);
    return true;
}

// A NO_CUSTOM_DATA state is answered with REFUSED and fails whatever that write returns; any other
// state byte is answered with ACK.
bool ProgrammerLink::custom_data_handshake()
{
    unsigned char state = 0;
    bool ok = m_usb.read_byte(&state);
    if (ok && state == NO_CUSTOM_DATA) {
        m_usb.write_byte(REFUSED);
        ok = false;
    } else if (ok) {
        ok = m_usb.write_byte(ACK);
    }
    return ok || fail(QStringLiteral("COMMUNICATION_ERROR/falsh_chip_custom_data_error"), black);
}

bool ProgrammerLink::begin_operation(unsigned char command, unsigned char operate)
{
    const ChipFamily family = m_chip.family();
    if (!select_target(command, red))
        return false;
    // On storage the operate byte follows the target at once; on a chip, extra-ACK families send
    // one ACK here and the operate byte comes after start.
    if (command == PROGRAMMER_STORAGE) {
        if (!select_operate(operate, red))
            return false;
    } else if (family.extra_acks && !m_usb.read_ack()) {
        return fail(QStringLiteral("COMMUNICATION_ERROR/recv_data_error"), black);
    }
    if (!send_vpp(m_chip.vpp_code))
        return false;
    if (family.otp && command != PROGRAMMER_STORAGE && !send_chip_name())
        return false;
    // Only commands 1 and 2 with ID checking on; the request byte goes first, then check_chip_id
    // runs its own start and READ_ID exchange.
    if ((command == 1 || command == 2) && m_chip.IDEnable) {
        if (!m_usb.write_byte(ID_CHECK_REQUEST))
            return fail(QStringLiteral("COMMUNICATION_ERROR/read_id_error"), black);
        if (!check_chip_id())
            return false;
    }
    if (!send_start())
        return false;
    if (command != PROGRAMMER_STORAGE && !select_operate(operate, black))
        return false;
    if (!send_frames(frame_layout(family.otp, command)))
        return false;
    if (operate == CUSTOM_DATA_OPERATE && !custom_data_handshake())
        return false;
    if (family.extra_acks && command != PROGRAMMER_STORAGE && (operate == 0x2C || operate == 0x80) &&
        !m_usb.read_ack())
        return fail(QStringLiteral("COMMUNICATION_ERROR/sent_operate_error"), black);
    return true;
}

bool ProgrammerLink::begin_transfer(unsigned char command, unsigned char operate)
{
    // No chip name, ID check or chip-side operate step: the voltage is always TRANSFER_VPP and
    // both frames use the full layout.
    if (!select_target(command, red))
        return false;
    if (command == PROGRAMMER_STORAGE && !select_operate(operate, red))
        return false;
    if (!(m_usb.write_byte(TRANSFER_VPP) && m_usb.read_ack()))
        return fail(QStringLiteral("COMMUNICATION_ERROR/sent_vpp_error"), black);
    return send_start() && send_frames(FrameLayout::full);
}

bool ProgrammerLink::check_chip_id()
{
    // Start and READ_ID get 5 s each way, the ID read 1 s; on success the timeouts stay at 5 s,
    // not the USB defaults.
    m_usb.set_timeouts(5000, 5000);
    if (!(m_usb.write_byte(START) && m_usb.read_ack()))
        return fail(QStringLiteral("COMMUNICATION_ERROR/sent_start_error"), black);
    if (!m_usb.send_command(READ_ID))
        return fail(QStringLiteral("COMMUNICATION_ERROR/read_id_error"), black);
    m_usb.set_timeouts(1000, 1000);
    unsigned char id[3] = {0, 0, 0};
    if (!m_usb.read(id, sizeof id))
        return fail(QStringLiteral("COMMUNICATION_ERROR/read_id_error"), black);
    // Only the first two ID bytes count, big-endian: 12 34 xx matches IDCode 0x1234.
    if ((id[0] << 8 | id[1]) != m_chip.IDCode)
        return fail(QStringLiteral("COMMUNICATION_ERROR/chip_type_error"), black);
    m_usb.set_timeouts(5000, 5000);
    return m_usb.send_command(END_OF_ID) || fail(QStringLiteral("COMMUNICATION_ERROR/read_id_error"), black);
}
