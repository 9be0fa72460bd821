#include "sim/sim_config.h"

#include <QFileInfo>
#include <QSettings>
#include <QTextCodec>

#include "config/chip_family.h"

namespace {

class Reader {
public:
    Reader(QSettings &ini, QStringList *problems) : m_ini(ini), m_problems(problems) {}

    template <typename T> void number(const char *key, T &target, int64_t low, int64_t high)
    {
        const QString name = QLatin1String(key);
        if (!m_ini.contains(name))
            return;
        bool ok = false;
        const int64_t value = m_ini.value(name).toString().trimmed().toLongLong(&ok, 0);
        if (!ok || value < low || value > high) {
            m_problems->append(QStringLiteral("%1: \"%2\" is not a number from %3 to %4")
                                   .arg(name, m_ini.value(name).toString())
                                   .arg(low)
                                   .arg(high));
            return;
        }
        target = static_cast<T>(value);
    }

    QString text(const char *key) { return m_ini.value(QLatin1String(key)).toString().trimmed(); }
    void problem(const QString &message) { m_problems->append(message); }

private:
    QSettings &m_ini;
    QStringList *m_problems;
};

} // namespace

const QStringList &sim_step_names()
{
    static const QStringList names = {
        QStringLiteral("hello"),     QStringLiteral("status"),      QStringLiteral("status_data"),      QStringLiteral("select"),
        QStringLiteral("select_ack"), QStringLiteral("operate"),    QStringLiteral("vpp"),
        QStringLiteral("chip_name"), QStringLiteral("id_start"),    QStringLiteral("read_id"),
        QStringLiteral("id_data"),   QStringLiteral("id_end"),      QStringLiteral("start"),
        QStringLiteral("address"),   QStringLiteral("byte_sum"),    QStringLiteral("custom_data"),
        QStringLiteral("operate_ack"),
        QStringLiteral("brix_hello"), QStringLiteral("brix_command"), QStringLiteral("brix_params"),
        QStringLiteral("brix_address"), QStringLiteral("brix_data"), QStringLiteral("brix_header"),
        QStringLiteral("brix_image"), QStringLiteral("fw_command"), QStringLiteral("fw_start"),
        QStringLiteral("fw_write"), QStringLiteral("fw_address"), QStringLiteral("fw_count"),
        QStringLiteral("fw_data"), QStringLiteral("fw_end"),
    };
    return names;
}

SimConfig load_sim_config(const QString &path, QStringList *problems)
{
    SimConfig config;
    if (!QFileInfo::exists(path)) {
        problems->append(QStringLiteral("%1: no such file").arg(path));
        return config;
    }
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec(QTextCodec::codecForName("UTF-8"));
    if (ini.status() != QSettings::NoError) {
        problems->append(QStringLiteral("%1: not a readable INI file").arg(path));
        return config;
    }
    Reader r(ini, problems);
    SimStatus &s = config.status;
    r.number("status/vpp1", s.vpp1, 0, 0xFFFF);
    r.number("status/vpp2", s.vpp2, 0, 0xFFFF);
    r.number("status/vpp3", s.vpp3, 0, 0xFFFF);
    r.number("status/vdd", s.vdd, 0, 0xFFFF);
    r.number("status/firmware_version", s.firmware_version, 0, 0xFFFF);
    int32_t temperature = s.temperature;
    r.number("status/temperature", temperature, -32768, 0xFFFF);
    s.temperature = static_cast<int16_t>(static_cast<uint16_t>(temperature));
    r.number("status/hardware_version", s.hardware_version, 0, 0xFFFF);
    r.number("status/vpp_fault", s.vpp_fault, 0, 0xFF);
    r.number("status/firmware_kind", s.firmware_kind, 0, 0xFF);

    r.number("device/index", config.index, 0, 4);
    r.number("device/chip_id", config.chip_id, 0, 0xFFFF);
    r.number("device/chip_type", config.chip_type, 1, highest_chip_type());
    r.number("device/custom_data_reply", config.custom_data_reply, 0, 0xFF);
    r.number("device/operate_reply", config.operate_reply, 0, 0xFF);

    SimFault &f = config.fault;
    const QString kind = r.text("fault/kind");
    if (kind == QLatin1String("silence"))
        f.kind = SimFaultKind::silence;
    else if (kind == QLatin1String("byte"))
        f.kind = SimFaultKind::byte;
    else if (kind == QLatin1String("short"))
        f.kind = SimFaultKind::short_reply;
    else if (kind == QLatin1String("unplug"))
        f.kind = SimFaultKind::unplug;
    else if (!kind.isEmpty() && kind != QLatin1String("none"))
        r.problem(QStringLiteral("fault/kind: \"%1\" is none, silence, byte, short or unplug").arg(kind));
    r.number("fault/exchange", f.exchange, 0, 1000000000);
    f.step = r.text("fault/step");
    if (!f.step.isEmpty() && !sim_step_names().contains(f.step)) {
        r.problem(QStringLiteral("fault/step: \"%1\" is none of %2").arg(f.step, sim_step_names().join(QLatin1Char(' '))));
        f.step.clear();
    }
    r.number("fault/byte", f.byte, 0, 0xFF);
    r.number("fault/unplug_after", f.unplug_after, 0, int64_t(1) << 40);
    return config;
}
