/*
 * Turns the "name=value;…" strings of test tables into FlashOptions and OtpOptions. Each options
 * type has a table from field name to setter, built once on the first call and kept static. The
 * generic apply splits the string, looks up each name and hands the value text to its setter.
 * number reads decimal or 0x-prefixed hex. A bad number or an unknown name stops the test run
 * through qFatal, so a mistyped table row can never pass silently.
 */
#include "option_setup.h"

#include <QStringList>
#include <QtTest>

#include <functional>
#include <map>

namespace {

std::uint32_t number(const QString &text)
{
    bool ok = false;
    // "0x1F" gives 31 and "17" gives 17. The prefix check is case-sensitive, so "0X1F" goes to the
    // decimal branch and fails. Negative text fails too, because toUInt rejects it.
    const std::uint32_t v = text.startsWith(QLatin1String("0x")) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok);
    if (!ok)
        qFatal("bad number in test setup: %s", qPrintable(text));
    return v;
}

template <typename Options>
void apply(Options &o, const QString &setup,
           const std::map<QString, std::function<void(Options &, const QString &)>> &fields)
{
    const QStringList pairs = setup.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString name = pair.left(eq);
        const auto it = fields.find(name);
        // Without '=', eq is -1 and name is the whole pair, so the eq test catches a pair whose
        // whole text happens to equal a field name.
        if (eq < 0 || it == fields.end())
            qFatal("unknown test setup field: %s", qPrintable(pair));
        // Pairs are applied in order, so a name given twice is applied twice. For most fields the
        // last value wins.
        it->second(o, pair.mid(eq + 1));
    }
}

} // namespace

// Any non-zero number counts as true, so "burn=2" sets burn just like "burn=1".
#define FLAG(field) {QStringLiteral(#field), [](auto &o, const QString &v) { o.field = number(v) != 0; }}
#define NUM(field) {QStringLiteral(#field), [](auto &o, const QString &v) { o.field = number(v); }}

void apply_flash_setup(FlashOptions &o, const QString &setup)
{
    using F = std::function<void(FlashOptions &, const QString &)>;
    // The setters capture nothing, so one table built on the first call serves every later call.
    static const std::map<QString, F> fields = {
        NUM(erase_mode), FLAG(burn), FLAG(verify), FLAG(blank_check), FLAG(auto_burn), FLAG(lower_rank),
        FLAG(encrypt_burn), FLAG(chip_encrypt), FLAG(temp_calibration), NUM(temp_address), FLAG(erase_error),
        NUM(debug_port), NUM(bor), NUM(hardware_reset), NUM(sram), NUM(chip_encrypt_mode), NUM(chip_password),
        FLAG(user_data_erase), FLAG(user_data_burn), FLAG(burn_limit), NUM(burn_count), FLAG(burn_add),
        FLAG(protect), NUM(read_level), NUM(write_level), NUM(write_mask), NUM(user_bytes), FLAG(custom_data),
        NUM(custom_length_index), NUM(custom_address), NUM(step), NUM(nvr_word), NUM(nvr_count), NUM(flash_count),
        FLAG(flash_erase_all), FLAG(voice), NUM(voice_erase_type), FLAG(voice_blank_check), FLAG(voice_burn),
        FLAG(voice_verify), NUM(voice_length),
        {QStringLiteral("word1"), [](FlashOptions &o, const QString &v) { o.words[0] = number(v); }},
        {QStringLiteral("word32"), [](FlashOptions &o, const QString &v) { o.words[31] = number(v); }},
        {QStringLiteral("flash_sector"),
         [](FlashOptions &o, const QString &v) {
             const std::uint32_t s = number(v);
             // Sector s sets bit s%8 of byte s/8; for example, sector 10 sets mask 0x04 in byte 1.
             // Because the bit is ORed in, repeating flash_sector in one string marks several
             // sectors.
             o.flash_bitmap[s / 8] |= static_cast<unsigned char>(1u << (s % 8));
         }},
    };
    apply(o, setup, fields);
}

void apply_otp_setup(OtpOptions &o, const QString &setup)
{
    using F = std::function<void(OtpOptions &, const QString &)>;
    // channel(k) makes a setter bound to channel index k, so the four entries below differ only in
    // that index.
    auto channel = [](int k) {
        return [k](OtpOptions &o, const QString &v) {
            // The channel is cleared first, so the value replaces earlier contents. "ch1=01,ff"
            // gives {0x01, 0xFF}. The bytes are hex without a prefix, and since toUInt gets no ok
            // flag, text that doesn't parse becomes 0.
            o.channels[static_cast<std::size_t>(k)].clear();
            for (const QString &b : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
                o.channels[static_cast<std::size_t>(k)].push_back(static_cast<std::uint8_t>(b.toUInt(nullptr, 16)));
        };
    };
    static const std::map<QString, F> fields = {
        FLAG(blank_check), FLAG(burn), FLAG(verify), FLAG(auto_burn), FLAG(encrypt_burn), FLAG(vpp_calibration),
        FLAG(temp_calibration), NUM(temp_address), FLAG(fre_calibration), NUM(fre_address), FLAG(accuracy),
        NUM(accuracy_index), FLAG(burn_limit), NUM(burn_count), FLAG(burn_add), FLAG(custom_temp),
        NUM(custom_temp_integer), NUM(custom_temp_hundredths), FLAG(custom_data), NUM(custom_address), FLAG(step),
        FLAG(crc_burn), FLAG(band_gap), NUM(band_gap_address),
        {QStringLiteral("ch1"), channel(0)}, {QStringLiteral("ch2"), channel(1)},
        {QStringLiteral("ch3"), channel(2)}, {QStringLiteral("ch4"), channel(3)},
    };
    apply(o, setup, fields);
}
