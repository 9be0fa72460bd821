// The opening sequences of the programming operations: target, operation, voltage, chip
// name, chip ID, start and the address and byte-sum frames. Each failed step prints its
// one message and ends the sequence; nothing is retried and the device stays open.
#include <QByteArray>

#include "config/chip_settings.h"
#include "link/frames.h"
#include "worker/thread_main.h"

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

const QColor red = QColor(Qt::red);
const QColor black = QColor(Qt::black);

// Chip types 4 to 10 inclusive send extra ACKs: one after the target and, for operates 0x2C and
// 0x80, one after the frames.
bool family_with_extra_acks(int chip_type)
{
    return chip_type >= 4 && chip_type <= 10;
}

} // namespace

// The two bytes 00 04 go in one write; a short or failed write prints the version error.
bool thread_main::send_host_version()
{
    static const unsigned char frame[2] = {0x00, 0x04};
    if (usb.write(frame, sizeof frame))
        return true;
    print_key(QStringLiteral("COMMUNICATION_ERROR/sent_version_error"), red);
    return false;
}

bool thread_main::select_target(unsigned char command, const QColor &colour)
{
    if (usb.send_command(command))
        return true;
    print_key(QStringLiteral("COMMUNICATION_ERROR/sent_chip_type_error"), colour);
    return false;
}

// Success needs the write, a reply, and a reply that is neither REFUSED nor ENCRYPTED; ENCRYPTED
// gets its own message, every other failure the general operate error. colour lets the caller
// print red when this is the first step after the target.
bool thread_main::select_operate(unsigned char operate, const QColor &colour)
{
    unsigned char reply = 0;
    if (usb.write_byte(operate) && usb.read_byte(&reply) && reply != REFUSED) {
        if (reply != ENCRYPTED)
            return true;
        print_key(QStringLiteral("COMMUNICATION_ERROR/sent_operate_encrypt"), colour);
        return false;
    }
    print_key(QStringLiteral("COMMUNICATION_ERROR/sent_operate_error"), colour);
    return false;
}

bool thread_main::send_vpp(int code)
{
    // A catalogue value that does not fit the byte would ask for some other voltage.
    if (code >= 0 && code <= 0xFF && usb.write_byte(static_cast<unsigned char>(code)) && usb.read_ack())
        return true;
    print_key(QStringLiteral("COMMUNICATION_ERROR/sent_vpp_error"), black);
    return false;
}

bool thread_main::send_start()
{
    if (usb.write_byte(START) && usb.read_ack())
        return true;
    print_key(QStringLiteral("COMMUNICATION_ERROR/sent_start_error"), black);
    return false;
}

// Both frames are built from the member header, so it must be filled before the sequence runs; the
// byte-sum frame is sent only once the address frame has been ACKed.
bool thread_main::send_frames(FrameLayout layout)
{
    const QByteArray address = header_frame(header.address, layout);
    if (!usb.write(reinterpret_cast<const unsigned char *>(address.constData()), uint32_t(address.size())) ||
        !usb.read_ack()) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/sent_address_error"), black);
        return false;
    }
    const QByteArray byte_sum = header_frame(header.byte_sum, layout);
    if (!usb.write(reinterpret_cast<const unsigned char *>(byte_sum.constData()), uint32_t(byte_sum.size())) ||
        !usb.read_ack()) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/sent_byte_sum_error"), black);
        return false;
    }
    return true;
}

// A NO_CUSTOM_DATA state is refused with REFUSED and counts as failure even if that write
// succeeds; any other state byte is acknowledged with ACK.
bool thread_main::custom_data_handshake()
{
    unsigned char state = 0;
    bool ok = usb.read_byte(&state);
    if (ok && state == NO_CUSTOM_DATA) {
        usb.write_byte(REFUSED);
        ok = false;
    } else if (ok) {
        ok = usb.write_byte(ACK);
    }
    if (!ok)
        print_key(QStringLiteral("COMMUNICATION_ERROR/falsh_chip_custom_data_error"), black);
    return ok;
}

bool thread_main::begin_operation(unsigned char command, unsigned char operate)
{
    // chip_type is read once, so every family decision in this sequence uses the same value.
    const int chip_type = current_chip.chip_type;
    if (!select_target(command, red))
        return false;
    // Storage takes its operate byte right after the target; chips of extra-ACK families send an
    // ACK there instead, and their operate byte follows start.
    if (command == PROGRAMMER_STORAGE) {
        if (!select_operate(operate, red))
            return false;
    } else if (family_with_extra_acks(chip_type) && !usb.read_ack()) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/recv_data_error"), black);
        return false;
    }
    if (!send_vpp(current_chip.vpp_code))
        return false;
    // Chip type 1 on a chip sends CHIP_NAME_COMMAND and the ten-byte name frame, then expects one
    // ACK for both.
    if (chip_type == 1 && command != PROGRAMMER_STORAGE) {
        const QByteArray name = chip_name_frame(current_chip.chip_name);
        if (!usb.write_byte(CHIP_NAME_COMMAND) ||
            !usb.write(reinterpret_cast<const unsigned char *>(name.constData()), uint32_t(name.size())) ||
            !usb.read_ack()) {
            print_key(QStringLiteral("COMMUNICATION_ERROR/sent_chip_name_error"), black);
            return false;
        }
    }
    // For commands 1 and 2 with ID checking on, the request byte goes before check_chip_id, which
    // repeats a start exchange before READ_ID.
    if ((command == 1 || command == 2) && current_chip.IDEnable) {
        if (!usb.write_byte(ID_CHECK_REQUEST)) {
            print_key(QStringLiteral("COMMUNICATION_ERROR/read_id_error"), black);
            return false;
        }
        if (!check_chip_id())
            return false;
    }
    // This start opens the operation proper, after any ID check has ended with END_OF_ID.
    if (!send_start())
        return false;
    if (command != PROGRAMMER_STORAGE && !select_operate(operate, black))
        return false;
    if (!send_frames(frame_layout(chip_type, command)))
        return false;
    // Operate 0x0B adds the custom-data handshake after the frames.
    if (operate == CUSTOM_DATA_OPERATE && !custom_data_handshake())
        return false;
    if (family_with_extra_acks(chip_type) && command != PROGRAMMER_STORAGE && (operate == 0x2C || operate == 0x80) &&
        !usb.read_ack()) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/sent_operate_error"), black);
        return false;
    }
    return true;
}

bool thread_main::begin_transfer(unsigned char command, unsigned char operate)
{
    // The transfer path takes a fixed voltage byte and the full frame layout whatever the chip
    // type.
    if (!select_target(command, red))
        return false;
    if (command == PROGRAMMER_STORAGE && !select_operate(operate, red))
        return false;
    if (!(usb.write_byte(TRANSFER_VPP) && usb.read_ack())) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/sent_vpp_error"), black);
        return false;
    }
    return send_start() && send_frames(FrameLayout::full);
}

bool thread_main::check_chip_id()
{
    // 5 s covers start and READ_ID; the ID bytes must come within 1 s; the timeouts stay at 5 s
    // for END_OF_ID and later steps.
    usb.set_timeouts(5000, 5000);
    if (!(usb.write_byte(START) && usb.read_ack())) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/sent_start_error"), black);
        return false;
    }
    if (!usb.send_command(READ_ID)) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/read_id_error"), black);
        return false;
    }
    usb.set_timeouts(1000, 1000);
    unsigned char id[3] = {0, 0, 0};
    if (!usb.read(id, sizeof id)) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/read_id_error"), black);
        return false;
    }
    // Example: ID bytes 12 34 56 give 0x1234, compared with IDCode; the third byte is not checked.
    if ((id[0] << 8 | id[1]) != current_chip.IDCode) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/chip_type_error"), black);
        return false;
    }
    usb.set_timeouts(5000, 5000);
    if (usb.send_command(END_OF_ID))
        return true;
    print_key(QStringLiteral("COMMUNICATION_ERROR/read_id_error"), black);
    return false;
}
