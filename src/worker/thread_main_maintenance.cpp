// The short maintenance operations: clearing the programmer's project, writing and clearing
// its hardware version, and reading back the custom data of the chips it programmed last.
#include "config/report_colours.h"
#include "options/custom_data_listing.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

namespace {

constexpr unsigned char CLEAR_PROJECT = 6;
constexpr unsigned char CLEAR_CONFIRM = 2;
constexpr unsigned char HARDWARE_VERSION = 0x0E;
constexpr unsigned char NO_HARDWARE_VERSION = 0xFF;
constexpr unsigned char VERSION_REFUSED = 0x36;
constexpr unsigned char READ_CUSTOM_DATA = 0x0B;
constexpr unsigned char REFUSED = 0x55;
constexpr unsigned char READ_PROTECTED = 0xAA;

const QColor red = report_colour(ReportKind::error);
const QColor black = report_colour(ReportKind::progress);

} // namespace

void thread_main::slot_clear_writer()
{
    RequestScope request(*this);
    USB &usb = m_link.usb();
    usb.purge();
    begin_long_operation();
    print_key(QStringLiteral("OPERATION_TIPS/clear_write"), black);
    usb.set_timeouts(22000, 22000);
    // The second command only completes a clear the programmer has begun.
    if (usb.send_command(CLEAR_PROJECT) && usb.send_command(CLEAR_CONFIRM)) {
        print_key(QStringLiteral("OPERATION_TIPS/clear_write_successful"), black);
    } else {
        print_key(QStringLiteral("OPERATION_TIPS/clear_write_error"), red);
        request.fail();
    }
    end_long_operation();
}

bool thread_main::send_hardware_version(unsigned char high, unsigned char low)
{
    USB &usb = m_link.usb();
    return usb.write_byte(HARDWARE_VERSION) && usb.write_byte(high) && usb.write_byte(low);
}

void thread_main::slot_fir_version(unsigned char *data)
{
    RequestScope request(*this);
    m_link.usb().purge();
    emit signal_control_enable(false);
    unsigned char reply = 0;
    // A programmer busy with the version may answer only at the second read; one that stays
    // silent gets the failure, so that the operator always reads an answer.
    const bool ok = data && send_hardware_version(data[0], data[1]) &&
                    (m_link.usb().read_byte(&reply) || m_link.usb().read_byte(&reply)) && reply == USB::ACK;
    if (ok) {
        print_key(QStringLiteral("OPERATION_TIPS/Write_HWVersion_Succeed"), black);
    } else {
        print_key(QStringLiteral("OPERATION_TIPS/Write_HWVersion_Failed"), red);
        request.fail();
    }
    emit signal_control_enable(true);
}

void thread_main::slot_clear_fir_version()
{
    RequestScope request(*this);
    m_link.usb().purge();
    emit signal_control_enable(false);
    unsigned char reply = 0;
    const bool sent = send_hardware_version(NO_HARDWARE_VERSION, NO_HARDWARE_VERSION);
    const bool answered = sent && m_link.usb().read_byte(&reply);
    if (answered && reply == USB::ACK) {
        print_key(QStringLiteral("OPERATION_TIPS/Clear_HWVersion_Succeed"), black);
    } else {
        // Any other answer than the two the programmer gives is left without a line; no
        // answer at all is a failure the operator has to read.
        if (!answered || reply == VERSION_REFUSED)
            print_key(QStringLiteral("OPERATION_TIPS/Clear_HWVersion_Fail"), red);
        request.fail();
    }
    emit signal_control_enable(true);
}

void thread_main::slot_view_custom_data()
{
    RequestScope request(*this);
    m_link.usb().purge();
    emit signal_control_enable(false);
    if (!read_custom_data())
        request.fail();
    emit signal_control_enable(true);
}

bool thread_main::read_custom_data()
{
    USB &usb = m_link.usb();
    if (!usb.open())
        return fail_with("COMMUNICATION_ERROR/connection_error");
    if (!m_link.send_host_version())
        return false;
    usb.set_timeouts(2000, 2000);
    unsigned char status = 0;
    unsigned char kind = 0;
    if (!usb.write_byte(READ_CUSTOM_DATA) || !usb.read_byte(&status) || status == REFUSED ||
        status == READ_PROTECTED || !usb.read_byte(&kind))
        return fail_with("COMMUNICATION_ERROR/read_custom_data_error");
    QByteArray reply(int(custom_data_reply_size(kind)), '\0');
    if (!usb.read(reinterpret_cast<unsigned char *>(reply.data()), uint32_t(reply.size())))
        return fail_with("COMMUNICATION_ERROR/read_custom_data_error");
    const CustomDataListing listing = custom_data_listing(kind, reply, m_chip.chip_type, m_english);
    print_report(listing.lines);
    return !listing.count_too_large;
}

// The online operations' entry: no menu or button of this program starts one, so it only
// ends its request, and a window waiting on it gets its controls back.
void thread_main::slot_operate(bool, bool, bool, bool, bool)
{
    RequestScope request(*this);
}
