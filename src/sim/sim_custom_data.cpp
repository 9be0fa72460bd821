// The programmer's side of reading back the custom data of the chips it programmed last,
// from its stored project as the burns left it (sim_stored_project.h). Host bytes -> reply
// [step name]:
//   0x0B                        -> 0x55 [custom_read_status] when no project is stored;
//                                  else 0x88 [custom_read_status], the kind [custom_read_kind]
//                                  and the data [custom_read_data]:
//   OTP project (series 1), kind 1: the chip name (record bytes 208-218), then 35 bytes: the
//     custom-data address (record bytes 27-28), the count of bytes per chip (byte 29), and
//     8 bytes per channel from byte 3: byte i of channel k is the low byte of the channel's
//     word i (custom data bytes 32k + 4i + 3)
//   flash project, kind 2, 192 bytes: the chip name, the custom-data address as stored
//     (record bytes 25-28, sector-coded where the series codes it), the count of values per
//     chip (byte 29 bytes in values of 4 bytes, 6 on families 6 and 7, rounded up), then
//     each channel's 32 bytes at 16 + 48k: its words as stored, or, for a six-byte entry
//     (byte 29 = 6 on families 6 and 7), the entry's value high byte first: the low half of
//     the channel's second word, then its first word
// A project whose record does not enable custom data (byte 22 bit 5) has none: its count is
// 0 in both kinds, whatever the record's length byte holds (0xFF on OTP chips).
// fault/step=custom_read_status with kind byte and byte 0x55 or 0xAA makes it refuse or
// report a read-protected chip.
#include <algorithm>

#include "sim/programmer_sim.h"
#include "sim/sim_exchange.h"
#include "sim/sim_family.h"

namespace {

constexpr uint8_t REFUSE = 0x55;
constexpr uint8_t OTP_KIND = 1;
constexpr uint8_t FLASH_KIND = 2;
constexpr int SERIES = 9;
constexpr int NAME = 208;
constexpr int NAME_SIZE = 11;
constexpr int OTP_ADDRESS = 27;
constexpr int FLASH_ADDRESS = 25;
constexpr int LENGTH = 29;
constexpr int CHANNEL_STRIDE = 32;
constexpr int OTP_CHANNEL_BYTES = 8;
constexpr int FLASH_REPLY = 192;
constexpr int FLASH_VALUES_AT = 16;
constexpr int FLASH_CHANNEL_STRIDE = 48;

QByteArray otp_reply(const SimStoredProject &p)
{
    QByteArray r = p.record.mid(NAME, NAME_SIZE);
    r += p.record.mid(OTP_ADDRESS, 2);
    r.append(p.custom_data_on() ? p.record[LENGTH] : '\0');
    for (int k = 0; k < SIM_CHANNELS; ++k)
        for (int i = 0; i < OTP_CHANNEL_BYTES; ++i)
            r.append(p.custom_data[CHANNEL_STRIDE * k + 4 * i + 3]);
    return r;
}

QByteArray flash_reply(const SimStoredProject &p)
{
    const int family = uint8_t(p.record[SERIES]);
    const int value_size = sim_custom_value_size(family);
    const int length = uint8_t(p.record[LENGTH]);
    QByteArray r(FLASH_REPLY, '\0');
    r.replace(0, NAME_SIZE, p.record.mid(NAME, NAME_SIZE));
    r.replace(NAME_SIZE, 4, p.record.mid(FLASH_ADDRESS, 4));
    r[15] = p.custom_data_on() ? char(std::min((length + value_size - 1) / value_size, 0xFF)) : '\0';
    for (int k = 0; k < SIM_CHANNELS; ++k) {
        const QByteArray words = p.custom_data.mid(CHANNEL_STRIDE * k, CHANNEL_STRIDE);
        const QByteArray values = value_size == 6 && length == 6 ? words.mid(6, 2) + words.left(4) : words;
        r.replace(FLASH_VALUES_AT + FLASH_CHANNEL_STRIDE * k, values.size(), values);
    }
    return r;
}

} // namespace

void sim_answer_custom_data(ProgrammerSim &device)
{
    const SimStoredProject &p = device.state().project;
    if (!p.has_program()) {
        device.reply("custom_read_status", QByteArray(1, char(REFUSE)));
        return;
    }
    const bool otp = sim_family_is_otp(uint8_t(p.record[SERIES]));
    const QByteArray kind(1, char(otp ? OTP_KIND : FLASH_KIND));
    if (device.ack("custom_read_status") && device.reply("custom_read_kind", kind))
        device.reply("custom_read_data", otp ? otp_reply(p) : flash_reply(p));
}
