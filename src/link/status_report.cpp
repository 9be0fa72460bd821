/*
 * Decodes the 16-byte status record into fields at fixed offsets and formats its version, voltage
 * and temperature values for display.
 */
#include "link/status_report.h"

namespace {

uint16_t be16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

QString major_minor(int value)
{
    // Example: 412 gives "4.12", 109 gives "1.09".
    return QString::asprintf("%d.%02d", value / 100, value % 100);
}

} // namespace

StatusRecord parse_status_record(const unsigned char (&b)[STATUS_RECORD_SIZE])
{
    StatusRecord r;
    r.vpp1 = be16(b + 0);
    r.vpp2 = be16(b + 2);
    r.vpp3 = be16(b + 4);
    r.vdd = be16(b + 6);
    r.firmware_version = be16(b + 8);
    r.temperature_integer = b[10];
    r.temperature_fraction = b[11];
    r.hardware_version = be16(b + 12);
    r.vpp_fault = b[14];
    r.firmware_kind = b[15];
    return r;
}

QString firmware_version_text(uint16_t value, uint8_t kind)
{
    return major_minor(value) + QString::asprintf("_%02d", kind);
}

QString volts_text(uint16_t hundredths)
{
    // Adding 5 before dividing rounds half up: 1234 gives 123 tenths, "12.3V".
    const int tenths = (hundredths + 5) / 10;
    return QString::asprintf("%d.%dV", tenths / 10, tenths % 10);
}

QString hardware_version_text(uint16_t value)
{
    return value == HARDWARE_VERSION_NOT_SET ? QString() : QStringLiteral("v") + major_minor(value);
}

QString temperature_text(uint8_t integer_byte, uint8_t fraction_byte)
{
    // The two bytes form a signed 8.8 fixed-point value; e.g. FE 80 is -384, magnitude 0x180, so 1
    // degree and 0x80/256.
    const int raw = static_cast<int16_t>(static_cast<uint16_t>(integer_byte << 8 | fraction_byte));
    const bool below_zero = raw < 0;
    const int magnitude = below_zero ? -raw : raw;
    const int degrees = magnitude >> 8;
    // Sixteenths of a degree times 10/16, truncated: 0x80 is 8 sixteenths, 8 * 5 >> 3 = 5 tenths.
    const int tenths = (((magnitude & 0xFF) >> 4) * 5) >> 3;
    // A cold reading that truncates to nothing is 0.0, not -0.0.
    const bool sign = below_zero && (degrees != 0 || tenths != 0);
    return QString::asprintf("%s%d.%d", sign ? "-" : "", degrees, tenths) + QChar(0x2103);
}
