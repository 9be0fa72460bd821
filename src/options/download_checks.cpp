/*
 * Checks an accepted offline record against the program's used area before download. Flash and OTP
 * records keep their addresses at different bytes. Flash addresses are 32-bit and may be chip
 * addresses, so they are mapped to image offsets first. OTP addresses are 16-bit offsets that must
 * also fit within the chip's code size. Each checker returns the key of the first failing test in
 * a fixed order, and an empty string when all pass.
 */
#include "options/download_checks.h"

#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "config/chip_family.h"
#include "options/record_bytes.h"

namespace {

struct Span {
    std::uint64_t first;
    std::uint64_t last;
};

bool meets(Span a, Span b)
{
    // Inclusive spans meet when each starts no later than the other ends; {10,20} and {20,30} meet
    // at byte 20.
    return a.first <= b.last && b.first <= a.last;
}

// A span of `bytes` bytes from `first`; an empty one still stands for its first byte.
Span span_of(std::uint64_t first, std::uint64_t bytes)
{
    return {first, first + (bytes ? bytes - 1 : 0)};
}

QString check_flash(const unsigned char *r, const ChipFamily &family, Span program, bool custom_data_area)
{
    // Byte 10 bit 0 means the record burns the program; only then can a flash calibration or
    // custom-data address collide with it.
    const bool burn = bit_set(r[10], 0);
    if (burn && bit_set(r[10], 2)) {
        const std::uint32_t temp = image_offset(get_be32(r + 14), family.program_base());
        if (meets(span_of(temp, 1), program))
            return QStringLiteral("OPERATION_TIPS/tem_ca_over");
    }
    if (burn && bit_set(r[22], 5) && !custom_data_area) {
        // Byte 29 counts the bytes one chip receives (words times 4, or the six-byte entry).
        const std::uint32_t custom = image_offset(get_be32(r + 25), family.program_base());
        // With byte 29 at zero the span is the single byte at custom, so it still fails when that
        // byte lies inside the program.
        if (meets(span_of(custom, r[29]), program))
            return QStringLiteral("OPERATION_TIPS/custom_add_over");
    }
    return {};
}

QString check_otp(const unsigned char *r, std::uint32_t memory_size, Span program)
{
    const bool burn = bit_set(r[10], 0);
    const struct {
        bool enabled;
        std::uint32_t address;
        const char *key;
    } calibrations[] = {
        {bit_set(r[10], 2), get_be16(r + 16), "OPERATION_TIPS/tem_ca_over"},
        {bit_set(r[10], 1), get_be16(r + 20), "OPERATION_TIPS/f_ca_over"},
        {bit_set(r[170], 3), get_be16(r + 284), "OPERATION_TIPS/bg_ca_over"},
    };
    for (const auto &c : calibrations) {
        if (!c.enabled)
            continue;
        // A calibration needs 4 bytes from its address, and the sum is widened so it cannot wrap.
        // Example: memory_size 4096 and address 4093 give 4097 > 4096, which fails even without
        // burning.
        const bool room = static_cast<std::uint64_t>(c.address) + 4 <= memory_size;
        // Lack of room fails whether or not the program is burned; overlap with the program only
        // matters when burning.
        if (!room || (burn && meets(span_of(c.address, 1), program)))
            return QLatin1String(c.key);
    }
    // OTP custom data is checked for room even when the program is not burned.
    if (bit_set(r[22], 5)) {
        const std::uint32_t custom = get_be16(r + 27);
        const std::uint32_t bytes = r[29];
        const bool room = static_cast<std::uint64_t>(custom) + bytes <= memory_size;
        if (!room || (burn && meets(span_of(custom, bytes), program)))
            return QStringLiteral("OPERATION_TIPS/custom_add_over");
    }
    return {};
}

} // namespace

std::uint32_t image_offset(std::uint32_t address, std::uint32_t program_base)
{
    // Example: with base 0x08000000, address 0x08000400 gives 0x400, while address 0x400 stays
    // 0x400.
    return address >= program_base ? address - program_base : address;
}

QString download_record_check(const unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                              bool custom_data_area)
{
    // The image's start and end addresses are taken as an inclusive span.
    const Span program{image.start_address, image.end_address};
    const ChipFamily family = chip_family(chip.chip_type, chip.chip_name);
    if (family.otp)
        return check_otp(record, chip.code_size, program);
    return check_flash(record, family, program, custom_data_area);
}
