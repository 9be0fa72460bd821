// The worker's connection handshake with its status report, and the probe before the web files.
#include "config/report_colours.h"
#include "link/status_report.h"
#include "login/login_flags.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

namespace {

// Error lines and ordinary progress lines.
const QColor red = report_colour(ReportKind::error);
const QColor black = report_colour(ReportKind::progress);

// Values of the status record's firmware kind byte.
constexpr uint8_t KIND_OTP = 1;
constexpr uint8_t KIND_FLASH = 2;
constexpr uint8_t KIND_UNUSABLE = 0xFF;

} // namespace

void thread_main::slot_connect()
{
    RequestScope request(*this);
    USB &usb = m_link.usb();
    ProgrammerState &state = m_link.state();
    // Leftover data is purged and the timeouts are set before the device is opened.
    usb.purge();
    usb.set_timeouts(5000, 5000);
    print_key(QStringLiteral("OPERATION_TIPS/connecting_burner"), black);
    if (!usb.open()) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/connection_error"), red);
        return request.fail();
    }
    // This failure prints no line of this slot's own.
    if (!m_link.send_host_version())
        return request.fail();
    print_key(QStringLiteral("OPERATION_TIPS/successfully_connected_burner"), black);
    // An empty line separates the connection lines from the status report.
    emit signal_print_msg(QString(), black);
    if (!usb.send_command(m_chip.family().status_query)) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/sent_chip_model_error"), red);
        return request.fail();
    }
    unsigned char record[STATUS_RECORD_SIZE] = {};
    if (!usb.read(record, STATUS_RECORD_SIZE)) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/recv_data_error"), red);
        return request.fail();
    }
    const StatusRecord status = parse_status_record(record);
    state.firmware_version = status.firmware_version;
    state.hardware_version = status.hardware_version;
    // OTP and KIND_UNUSABLE both map to kind 1; any other byte leaves the kind and the update flag
    // as the last connection or the window left them.
    if (status.firmware_kind == KIND_OTP || status.firmware_kind == KIND_UNUSABLE) {
        state.firmware_kind = 1;
        state.firmware_update_needed = false;
    } else if (status.firmware_kind == KIND_FLASH) {
        state.firmware_kind = 2;
        state.firmware_update_needed = false;
    }
    // The report is printed before the VPP check, so the voltages are still shown when VPP is
    // faulty.
    print_status_report(record);
    if (status.vpp_fault == VPP_FAULTY) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/vpp_err"), red);
        return request.fail();
    }
    // In LINE_MODE no firmware check runs.
    if (login_flags.login_mode != LINE_MODE)
        run_firmware_checks(status.firmware_kind);
    emit signal_print_msg(QString(), black);
    emit signal_print_msg(QString(), black);
}

void thread_main::print_status_report(const unsigned char (&record)[16])
{
    const StatusRecord s = parse_status_record(record);
    print_value(QStringLiteral("OPERATION_TIPS/version_lower_c"), firmware_version_text(s.firmware_version, s.firmware_kind),
                black);
    if (m_chip.family().otp) {
        print_value(QStringLiteral("OPERATION_TIPS/vpp1"), volts_text(s.vpp1), black);
        print_value(QStringLiteral("OPERATION_TIPS/vpp2"), volts_text(s.vpp2), black);
        print_value(QStringLiteral("OPERATION_TIPS/vpp3"), volts_text(s.vpp3), black);
        print_value(QStringLiteral("OPERATION_TIPS/vdd"), volts_text(s.vdd), black);
    }
    print_value(QStringLiteral("OPERATION_TIPS/hardware"), hardware_version_text(s.hardware_version), black);
    print_value(QStringLiteral("OPERATION_TIPS/temp"), temperature_text(s.temperature_integer, s.temperature_fraction),
                black);
    print_value(QStringLiteral("OPERATION_TIPS/current_chip"), m_chip.chip_name, report_colour(ReportKind::highlight));
}

void thread_main::run_firmware_checks(unsigned char kind_byte)
{
    ProgrammerState &state = m_link.state();
    // For versions up to 3 only version 1 passes; 0, 2 and 3 set the update flag and raise the
    // tip, and none of them reaches the family check.
    if (state.firmware_version <= 3) {
        if (state.firmware_version != 1) {
            state.firmware_update_needed = true;
            emit signal_firmware_update_tip();
        }
        return;
    }
    // While a web-file request runs, the connection starts no firmware update.
    if (m_web_request_busy)
        return;
    start_family_firmware_if_unsuited(kind_byte);
}

void thread_main::start_family_firmware_if_unsuited(unsigned char kind_byte)
{
    // The whole byte is compared, so any byte other than the family's own kind, KIND_UNUSABLE
    // included, starts the update.
    if (kind_byte == m_chip.family().firmware_kind)
        return;
    ++m_family_firmware_starts;
    // Called directly, so its RequestScope nests inside the connection's: its failure fails the
    // connection, and only one finish signal is emitted.
    slot_firmware_update();
}

void thread_main::slot_connect_writer()
{
    RequestScope request(*this);
    // On success the request stays succeeded and the window goes on to the web files.
    if (m_link.usb().send_command(USB::HANDSHAKE)) {
        emit signal_web_files();
        return;
    }
    print_key(QStringLiteral("COMMUNICATION_ERROR/connection_error"), red);
    request.fail();
}
