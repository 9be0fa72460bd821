/*
 * Reads the emulator's INI settings into a SimConfig over its defaults, gathering every problem as
 * one text line rather than stopping at the first. load_sim_config checks that the file can be
 * read and is small enough, and parse_sim_config drops a UTF-8 byte order mark and hands the text
 * to SimIni. SimIni keeps each known "section/key" with its line and its raw text. The read_*
 * functions then take typed values out of SimIni through its number, word and list helpers, and
 * last they check keys against each other, such as count against index and fault keys against the
 * fault kind. A value that fails keeps its default, and only a non-empty problems list tells the
 * caller not to use the result.
 */
#include "sim/sim_config.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <functional>

#include "sim/sim_stored_project.h"

namespace {

// A file larger than this is no emulator setting.
constexpr qint64 max_file_size = 64 * 1024;
// Fifteen digits keep every accepted value inside int64 in either base: decimal stays below 10^15
// and hexadecimal below 2^60, so toLongLong cannot overflow and neither can the negation.
constexpr int max_number_digits = 15;

// The list serves two checks. An exact match admits a key, and a prefix match of "section/" admits
// a section header, so a new key must be added here or the file naming it is refused.
const QStringList &known_keys()
{
    static const QStringList keys = {
        QStringLiteral("status/vpp1"),           QStringLiteral("status/vpp2"),
        QStringLiteral("status/vpp3"),           QStringLiteral("status/vdd"),
        QStringLiteral("status/firmware_version"), QStringLiteral("status/temperature"),
        QStringLiteral("status/hardware_version"), QStringLiteral("status/vpp_fault"),
        QStringLiteral("status/firmware_kind"),  QStringLiteral("status/updated_firmware_version"),
        QStringLiteral("device/index"),
        QStringLiteral("device/count"),          QStringLiteral("device/serials"),
        QStringLiteral("device/foreign"),
        QStringLiteral("device/chip_id"),        QStringLiteral("device/chip_type"),
        QStringLiteral("device/custom_data_reply"), QStringLiteral("device/operate_reply"),
        QStringLiteral("device/idle_timeout_ms"), QStringLiteral("device/storage"),
        QStringLiteral("device/burns"),          QStringLiteral("device/corrupt"),
        QStringLiteral("bridge/latency_ms"),
        QStringLiteral("bridge/speed"),          QStringLiteral("fault/kind"),
        QStringLiteral("fault/exchange"),        QStringLiteral("fault/step"),
        QStringLiteral("fault/byte"),            QStringLiteral("fault/delay_ms"),
        QStringLiteral("fault/unplug_after"),
    };
    return keys;
}

// Decimal or 0x hexadecimal, with an optional minus sign; a leading zero is decimal.
bool parse_number(const QString &text, int64_t *value)
{
    // Trace of "-0x1F": the minus is stripped, "0x" selects base 16, "1F" passes the character
    // loop, and the result is 31, negated to -31. A bare "-" or "0x" leaves no digits and is
    // refused.
    QString digits = text;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    int base = 10;
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X"))) {
        base = 16;
        digits.remove(0, 2);
    }
    if (digits.isEmpty() || digits.size() > max_number_digits)
        return false;
    // Only digits, plus hex letters in base 16, get through. This refuses a '+' sign, a second
    // minus, inner spaces and "1a" in decimal before toLongLong sees them.
    for (QChar c : digits) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!decimal && !(base == 16 && hex))
            return false;
    }
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok, base);
    if (!ok)
        return false;
    *value = negative ? -v : v;
    return true;
}

// The file's entries by "section/key", each with its line and its text as written.
class SimIni {
public:
    struct Entry {
        int line = 0;
        QString raw;
    };

    SimIni(QString path, QStringList *problems) : m_path(std::move(path)), m_problems(problems) {}

    // Lines split on '\n' and trimmed, so CRLF files read the same. The comment markers ';' and
    // '#' count only at the start of a line, and the value is everything after the first '=', so a
    // value may itself contain '='.
    void parse(const QString &text)
    {
        QString section;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const int line = i + 1;
            const QString l = lines[i].trimmed();
            if (l.isEmpty() || l.startsWith(QLatin1Char(';')) || l.startsWith(QLatin1Char('#')))
                continue;
            if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']'))) {
                section = l.mid(1, l.size() - 2).trimmed();
                const bool known = std::any_of(known_keys().begin(), known_keys().end(), [&](const QString &k) {
                    return k.startsWith(section + QLatin1Char('/'));
                });
                if (!known) {
                    problem_at(line, QStringLiteral("unknown section [%1]").arg(section));
                    section = QStringLiteral("?");
                }
                continue;
            }
            const int eq = l.indexOf(QLatin1Char('='));
            // eq is -1 when the line has no '=' and 0 when the key is empty, such as "=5". Both
            // are reported as malformed.
            if (eq <= 0) {
                problem_at(line, QStringLiteral("\"%1\" is no key=value line").arg(l));
                continue;
            }
            if (section == QLatin1String("?"))
                continue; // named once with its section
            const QString key = section + QLatin1Char('/') + l.left(eq).trimmed();
            const QString raw = l.mid(eq + 1).trimmed();
            // A key before any section header gets an empty section and is reported as unknown.
            // For a duplicate key, the first line's value stays stored and each later line is
            // reported.
            if (section.isEmpty() || !known_keys().contains(key))
                problem_at(line, QStringLiteral("unknown key %1 = \"%2\"").arg(key, raw));
            else if (m_entries.contains(key))
                problem_at(line, QStringLiteral("%1 = \"%2\" is given twice").arg(key, raw));
            else
                m_entries.insert(key, Entry{line, raw});
        }
    }

    // raw returns an empty string for an absent key, so callers ask has first when absence
    // matters.
    bool has(const QString &key) const { return m_entries.contains(key); }
    QString raw(const QString &key) const { return m_entries.value(key).raw; }

    // The message repeats the value as written and cites the line where the key was stored.
    void problem(const QString &key, const QString &why)
    {
        const Entry e = m_entries.value(key);
        problem_at(e.line, QStringLiteral("%1 = \"%2\": %3").arg(key, e.raw, why));
    }

    // The text of a key that takes one value; false (with the problem named) for a list.
    bool single(const QString &key, QString *text)
    {
        if (!has(key))
            return false;
        *text = raw(key);
        if (text->contains(QLatin1Char(','))) {
            problem(key, QStringLiteral("a list where one value belongs"));
            return false;
        }
        return true;
    }

    // The range check runs on the int64 before the cast, so the cast cannot truncate as long as
    // low and high fit T. An absent key, a list or a bad value leaves target at its default.
    template <typename T> void number(const char *name, T &target, int64_t low, int64_t high)
    {
        const QString key = QLatin1String(name);
        QString text;
        if (!single(key, &text))
            return;
        int64_t value = 0;
        if (!parse_number(text, &value) || value < low || value > high) {
            problem(key, QStringLiteral("not a number from %1 to %2").arg(low).arg(high));
            return;
        }
        target = static_cast<T>(value);
    }

    // A number, or the word that stands for `word_value`.
    void number_or_word(const char *name, int &target, int64_t low, int64_t high, const char *word, int word_value)
    {
        const QString key = QLatin1String(name);
        QString text;
        if (!single(key, &text))
            return;
        if (text == QLatin1String(word)) {
            target = word_value;
            return;
        }
        int64_t value = 0;
        if (!parse_number(text, &value) || value < low || value > high) {
            problem(key, QStringLiteral("neither %1 nor a number from %2 to %3").arg(QLatin1String(word)).arg(low).arg(high));
            return;
        }
        target = int(value);
    }

    // none, or different numbers from 0 to high separated by commas (what names them).
    void distinct_numbers(const char *name, QList<int> &target, int64_t high, const QString &what)
    {
        const QString key = QLatin1String(name);
        if (!has(key) || raw(key) == QLatin1String("none"))
            return;
        for (const QString &item : raw(key).split(QLatin1Char(','))) {
            int64_t value = 0;
            if (!parse_number(item.trimmed(), &value) || value < 0 || value > high || target.contains(int(value))) {
                problem(key, QStringLiteral("none, or different %1 separated by commas").arg(what));
                target.clear();
                return;
            }
            target.append(int(value));
        }
    }

    // One of the words, as its index; -1 when absent or not one of them (named).
    int word(const char *name, const QStringList &words)
    {
        const QString key = QLatin1String(name);
        QString text;
        if (!single(key, &text))
            return -1;
        const int i = words.indexOf(text);
        if (i < 0)
            problem(key, QStringLiteral("one of %1").arg(words.join(QStringLiteral(", "))));
        return i;
    }

private:
    void problem_at(int line, const QString &what)
    {
        m_problems->append(QStringLiteral("%1 line %2: %3").arg(m_path).arg(line).arg(what));
    }

    QString m_path;
    QStringList *m_problems;
    QMap<QString, Entry> m_entries;
};

void read_status(SimIni &ini, SimStatus &s)
{
    ini.number("status/vpp1", s.vpp1, 0, 0xFFFF);
    ini.number("status/vpp2", s.vpp2, 0, 0xFFFF);
    ini.number("status/vpp3", s.vpp3, 0, 0xFFFF);
    ini.number("status/vdd", s.vdd, 0, 0xFFFF);
    ini.number("status/firmware_version", s.firmware_version, 0, 0xFFFF);
    // Reading into a wider int lets both notations pass the range. For example, 0xFE80 and -384
    // both pass, and the round trip through uint16_t turns either into the int16 -384. When the
    // key is absent, the default 0x1980 survives because temperature starts from it.
    int32_t temperature = s.temperature;
    ini.number("status/temperature", temperature, -32768, 0xFFFF);
    s.temperature = static_cast<int16_t>(static_cast<uint16_t>(temperature));
    ini.number("status/hardware_version", s.hardware_version, 0, 0xFFFF);
    ini.number("status/vpp_fault", s.vpp_fault, 0, 0xFF);
    ini.number_or_word("status/firmware_kind", s.firmware_kind, 0, 0xFF, "follow", SIM_FOLLOW_HOST);
    // The lower bound is 1, so a main firmware update cannot leave version 0.
    ini.number("status/updated_firmware_version", s.updated_firmware_version, 1, 0xFFFF);
}

// Separated by commas, each item trimmed; false (named) when an item is empty.
bool read_list(SimIni &ini, const QString &key, QStringList *items)
{
    // When the key is absent, items stays untouched and the caller keeps its default. Because of
    // trimming, " a , ,b" and a trailing comma both yield an empty item, which is refused.
    if (!ini.has(key))
        return false;
    items->clear();
    for (const QString &item : ini.raw(key).split(QLatin1Char(',')))
        items->append(item.trimmed());
    if (items->contains(QString())) {
        ini.problem(key, QStringLiteral("names no file"));
        return false;
    }
    return true;
}

void read_storage(SimIni &ini, SimConfig &config)
{
    QStringList paths;
    if (!read_list(ini, QStringLiteral("device/storage"), &paths))
        return;
    // The first file belongs to the programmer at index, and the rest go to the following
    // programmers in index order. paths holds at least one item here, since split never returns an
    // empty list.
    config.storage = paths.takeFirst();
    config.more_storage = paths;
}

// A serial number as a real bridge's EEPROM would hold it.
bool usable_serial(const QString &serial)
{
    constexpr int longest = 32;
    // A serial must be 1 to 32 characters from '!' to '~'. Spaces, control characters and
    // non-ASCII are all refused.
    if (serial.isEmpty() || serial.size() > longest)
        return false;
    return std::all_of(serial.begin(), serial.end(),
                       [](QChar c) { return c > QLatin1Char(' ') && c <= QLatin1Char('~') && c != QLatin1Char(','); });
}

void read_serials(SimIni &ini, SimConfig &config)
{
    const QString key = QStringLiteral("device/serials");
    if (!ini.has(key))
        return;
    const QStringList serials = ini.raw(key).split(QLatin1Char(','));
    // The loop stops at the first bad serial. Serials already appended stay, but the problem
    // recorded means the configuration is not to be used.
    for (const QString &serial : serials) {
        if (!usable_serial(serial.trimmed())) {
            ini.problem(key, QStringLiteral("serial numbers of 1 to 32 printable characters without spaces, "
                                            "separated by commas"));
            return;
        }
        config.serials.append(serial.trimmed());
    }
}

void read_device(SimIni &ini, SimConfig &config)
{
    // "none" maps to SIM_NO_DEVICE (-1), which the later checks test for before doing any index
    // arithmetic.
    ini.number_or_word("device/index", config.index, 0, 4, "none", SIM_NO_DEVICE);
    ini.number("device/count", config.count, 1, 5);
    ini.distinct_numbers("device/foreign", config.foreign, 4, QStringLiteral("indices from 0 to 4"));
    ini.number("device/chip_id", config.chip_id, 0, 0xFFFF);
    ini.number_or_word("device/chip_type", config.chip_type, 1, 10, "follow", SIM_FOLLOW_HOST);
    ini.number("device/custom_data_reply", config.custom_data_reply, 0, 0xFF);
    ini.number("device/operate_reply", config.operate_reply, 0, 0xFF);
    ini.number("device/idle_timeout_ms", config.idle_timeout_ms, 1, 3600 * 1000);
    read_storage(ini, config);
    read_serials(ini, config);
    ini.number("device/burns", config.burns, 0, 0xFFFF);
    // Offsets run from 0 to SIM_PROGRAM_CAPACITY - 1, the last byte the program area holds.
    ini.distinct_numbers("device/corrupt", config.corrupt, SIM_PROGRAM_CAPACITY - 1,
                         QStringLiteral("program offsets below %1").arg(SIM_PROGRAM_CAPACITY));

    // The cross-checks run after every single-key read, so they see the final values. index 3 with
    // count 3 would cover 3 to 5, since 3 + 3 = 6 > 5, and is refused. index 4 with the default
    // count 1 stays within the five indices, so only an explicit count can trip this check.
    const QString count_key = QStringLiteral("device/count");
    if (config.index != SIM_NO_DEVICE && config.index + config.count > 5)
        ini.problem(count_key, QStringLiteral("programmers from index %1 on would pass index 4").arg(config.index));
    if (config.index == SIM_NO_DEVICE && ini.has(count_key))
        ini.problem(count_key, QStringLiteral("no programmer is attached (device/index = none)"));
    // A foreign bridge cannot share an index with a programmer. With index 1 and count 2, the
    // programmers sit at 1 and 2, so a foreign index of 2 is refused while 0, 3 and 4 are
    // accepted.
    for (int f : config.foreign)
        if (config.index != SIM_NO_DEVICE && f >= config.index && f < config.index + config.count)
            ini.problem(QStringLiteral("device/foreign"), QStringLiteral("index %1 holds a programmer").arg(f));
    const int programmers = config.index == SIM_NO_DEVICE ? 0 : config.count;
    if (config.serials.size() > programmers)
        ini.problem(QStringLiteral("device/serials"), QStringLiteral("more serial numbers than the %1 programmers "
                                                                     "(device/count)").arg(programmers));
    // max(programmers, 1) still allows one file when index is none. For example, "a" passes
    // because 1 is not greater than 1, while "a,b" gives 2 and is refused.
    if (1 + config.more_storage.size() > std::max(programmers, 1))
        ini.problem(QStringLiteral("device/storage"), QStringLiteral("more files than the %1 programmers "
                                                                     "(device/count)").arg(programmers));
}

void read_bridge(SimIni &ini, SimBridgeSettings &bridge)
{
    ini.number("bridge/latency_ms", bridge.latency_ms, 1, 255);
    // The word's index picks the profile: 0 gives full and 1 gives high. An absent or wrong word
    // (-1) leaves the default full.
    const int speed = ini.word("bridge/speed", {QStringLiteral("full"), QStringLiteral("high")});
    if (speed >= 0)
        bridge.speed = speed == 0 ? SimSpeed::full : SimSpeed::high;
}

void read_fault(SimIni &ini, SimFault &f)
{
    // The position in this list is cast directly to SimFaultKind, so the order must match the
    // enum's. "short" reaches short_reply only through its position, at index 3.
    static const QStringList kinds = {QStringLiteral("none"),     QStringLiteral("silence"),     QStringLiteral("byte"),
                                      QStringLiteral("short"),    QStringLiteral("late"),        QStringLiteral("write_stall"),
                                      QStringLiteral("io_error"), QStringLiteral("unplug")};
    const int kind = ini.word("fault/kind", kinds);
    if (kind >= 0)
        f.kind = SimFaultKind(kind);
    ini.number("fault/exchange", f.exchange, 1, 1000000000);
    const QString step_key = QStringLiteral("fault/step");
    QString step;
    if (ini.single(step_key, &step)) {
        if (sim_step_names().contains(step))
            f.step = step;
        else
            ini.problem(step_key, QStringLiteral("one of %1").arg(sim_step_names().join(QStringLiteral(", "))));
    }
    ini.number("fault/byte", f.byte, 0, 0xFF);
    ini.number("fault/delay_ms", f.delay_ms, 1, 3600 * 1000);
    // 2^40 bytes is the largest count accepted for unplug_after, and 0 is allowed.
    ini.number("fault/unplug_after", f.unplug_after, 0, int64_t(1) << 40);
    const QString kind_key = QStringLiteral("fault/kind");
    // If kind was given but was not a known word, f.kind is still none. Checking the other fault
    // keys against that would only add misleading follow-on problems, so the function stops here.
    if (kind < 0 && ini.has(kind_key))
        return; // named already

    // Each key belongs to the kinds it acts on; a key that would do nothing is refused.
    const auto only_for = [&](const char *key, std::function<bool(SimFaultKind)> fits, const char *which) {
        if (ini.has(QLatin1String(key)) && !fits(f.kind))
            ini.problem(QLatin1String(key), QStringLiteral("only for fault/kind %1").arg(QLatin1String(which)));
    };
    const bool at_reply = f.kind != SimFaultKind::none && f.kind != SimFaultKind::unplug;
    only_for("fault/exchange", [](SimFaultKind k) { return k != SimFaultKind::none && k != SimFaultKind::unplug; },
             "silence, byte, short, late, write_stall or io_error");
    only_for("fault/step", [](SimFaultKind k) { return k != SimFaultKind::none && k != SimFaultKind::unplug; },
             "silence, byte, short, late, write_stall or io_error");
    only_for("fault/byte", [](SimFaultKind k) { return k == SimFaultKind::byte; }, "byte");
    only_for("fault/delay_ms", [](SimFaultKind k) { return k == SimFaultKind::late || k == SimFaultKind::write_stall; },
             "late or write_stall");
    only_for("fault/unplug_after", [](SimFaultKind k) { return k == SimFaultKind::unplug; }, "unplug");
    const bool by_exchange = ini.has(QStringLiteral("fault/exchange"));
    const bool by_step = ini.has(step_key);
    // Reply-time kinds need exactly one trigger. by_exchange == by_step catches both triggers
    // given as well as neither.
    if (at_reply && by_exchange == by_step)
        ini.problem(kind_key, QStringLiteral("needs either fault/exchange or fault/step"));
    if ((f.kind == SimFaultKind::late || f.kind == SimFaultKind::write_stall) && !ini.has(QStringLiteral("fault/delay_ms")))
        ini.problem(kind_key, QStringLiteral("needs fault/delay_ms"));
    if (f.kind == SimFaultKind::byte && !ini.has(QStringLiteral("fault/byte")))
        ini.problem(kind_key, QStringLiteral("needs fault/byte"));
    if (f.kind == SimFaultKind::unplug && !ini.has(QStringLiteral("fault/unplug_after")))
        ini.problem(kind_key, QStringLiteral("needs fault/unplug_after"));
}

} // namespace

// n counts programmers from 0, and index is the D2XX index used in the fallback. With serials "A",
// index 2 and count 2, n=0 gives "A" and n=1 at index 3 gives "OMBSIM3".
QString sim_serial(const SimConfig &config, int n, int index)
{
    return n < config.serials.size() ? config.serials[n] : QStringLiteral("OMBSIM%1").arg(index);
}

const QStringList &sim_step_names()
{
    // read_fault accepts a fault/step only when it appears in this list, so a step that can fire a
    // fault must be named here.
    static const QStringList names = {
        QStringLiteral("hello"),    QStringLiteral("status"),     QStringLiteral("status_data"),
        QStringLiteral("select"),   QStringLiteral("select_ack"), QStringLiteral("operate"),
        QStringLiteral("vpp"),      QStringLiteral("chip_name"),  QStringLiteral("id_start"),
        QStringLiteral("read_id"),  QStringLiteral("id_data"),    QStringLiteral("id_end"),
        QStringLiteral("start"),    QStringLiteral("address"),    QStringLiteral("byte_sum"),
        QStringLiteral("custom_data"), QStringLiteral("operate_ack"),
        // the burn counters, a download and its voice step, a verification and the
        // stored-data check (sim_download.cpp, sim_verify.cpp)
        QStringLiteral("counters"), QStringLiteral("counters_data"), QStringLiteral("record"),
        QStringLiteral("end"), QStringLiteral("firmware_length"), QStringLiteral("firmware_end"),
        QStringLiteral("voice_record"), QStringLiteral("voice_tail_command"), QStringLiteral("voice_tail"),
        QStringLiteral("voice_end"), QStringLiteral("verify_record"), QStringLiteral("record_area"),
        QStringLiteral("program_data"), QStringLiteral("verify_end"), QStringLiteral("voice_check_record"),
        QStringLiteral("voice_record_area"), QStringLiteral("voice_check_data"), QStringLiteral("voice_check_end"),
        // a firmware update and its main firmware, clearing, the hardware version, the
        // custom data (sim_firmware_update.cpp, sim_main_firmware.cpp, sim_clear.cpp,
        // sim_hardware_version.cpp, sim_custom_data.cpp)
        QStringLiteral("firmware_header"), QStringLiteral("family_end"), QStringLiteral("switch_start"),
        QStringLiteral("switch_confirm"), QStringLiteral("switch_over"), QStringLiteral("main_select"),
        QStringLiteral("main_mode"), QStringLiteral("main_start"), QStringLiteral("main_write"),
        QStringLiteral("main_address"), QStringLiteral("main_word_count"), QStringLiteral("main_end"),
        QStringLiteral("clear"), QStringLiteral("clear_confirm"), QStringLiteral("hw_version"),
        QStringLiteral("custom_read_status"), QStringLiteral("custom_read_kind"), QStringLiteral("custom_read_data"),
        // BrixTool's exchanges (sim/brix_device.h)
        QStringLiteral("brix_hello"), QStringLiteral("brix_command"), QStringLiteral("brix_params"),
        QStringLiteral("brix_address"), QStringLiteral("brix_data"), QStringLiteral("brix_header"),
        QStringLiteral("brix_image"), QStringLiteral("fw_command"), QStringLiteral("fw_start"),
        QStringLiteral("fw_write"), QStringLiteral("fw_address"), QStringLiteral("fw_count"),
        QStringLiteral("fw_data"), QStringLiteral("fw_end"),
    };
    return names;
}

SimConfig parse_sim_config(const QByteArray &text, const QString &origin, QStringList *problems)
{
    SimConfig config;
    // Invalid UTF-8 does not stop the read. A BOM left in place would glue itself to the first
    // line and make a leading section header unknown.
    QString decoded = QString::fromUtf8(text);
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    SimIni ini(origin, problems);
    ini.parse(decoded);
    // Every reader runs even after earlier problems, so one pass reports all of them. read_device
    // runs before read_fault, but none of their checks depend on each other.
    read_status(ini, config.status);
    read_device(ini, config);
    read_bridge(ini, config.bridge);
    read_fault(ini, config.fault);
    return config;
}

SimConfig load_sim_config(const QString &path, QStringList *problems)
{
    QFile file(path);
    // Both early returns give defaults together with a problem. The size check comes before
    // readAll, so an oversized file is never loaded into memory.
    if (!file.open(QIODevice::ReadOnly)) {
        problems->append(QStringLiteral("%1: cannot be read").arg(path));
        return SimConfig();
    }
    if (file.size() > max_file_size) {
        problems->append(QStringLiteral("%1: larger than %2 bytes").arg(path).arg(max_file_size));
        return SimConfig();
    }
    return parse_sim_config(file.readAll(), path, problems);
}
