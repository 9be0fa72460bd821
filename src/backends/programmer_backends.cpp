#include "backends/programmer_backends.h"

#include "backends/link_stats.h"
#include "platform/d2xx_ftdi.h"
#include "sim/sim_d2xx.h"

QString programmer_from_arguments(const QStringList &arguments)
{
    const QString flag = QStringLiteral("--programmer");
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(flag + QLatin1Char('=')))
            return arguments[i].mid(flag.size() + 1);
        if (arguments[i] == flag && i + 1 < arguments.size())
            return arguments[i + 1];
    }
    return QString();
}

QString chosen_programmer(const QString &from_arguments)
{
    if (!from_arguments.isEmpty())
        return from_arguments;
    const QString from_environment = qEnvironmentVariable("OMBREL_PROGRAMMER");
    return from_environment.isEmpty() ? QStringLiteral("ftdi") : from_environment;
}

bool programmer_usb_ids(const QString &configured, std::vector<UsbBridgeId> *ids, QString *problem)
{
    *ids = default_usb_bridge_ids();
    const struct {
        const char *origin;
        QString text;
    } sources[] = {{"OMBREL_USB_IDS", qEnvironmentVariable("OMBREL_USB_IDS")}, {"MainSetting/usb_ids", configured}};
    for (const auto &source : sources) {
        std::string why;
        if (!add_usb_bridge_ids(source.text.toStdString(), ids, &why)) {
            *problem = QLatin1String(source.origin) + QStringLiteral(": ") + QString::fromStdString(why);
            return false;
        }
    }
    return true;
}

bool install_programmer(const QString &name, const QString &configured_usb_ids, QString *problem)
{
    if (name == QLatin1String("ftdi")) {
        std::vector<UsbBridgeId> ids;
        if (!programmer_usb_ids(configured_usb_ids, &ids, problem))
            return false;
        std::string trace_problem;
        std::unique_ptr<D2xxBackend> backend = make_libftdi_backend(ids, &trace_problem);
        if (!trace_problem.empty()) {
            *problem = QString::fromStdString(trace_problem);
            return false;
        }
        // The emulator counts its own calls; real bridges are counted on their way.
        set_d2xx_backend(std::make_unique<CountingBackend>(std::move(backend), FtdiBackend::latency_ms));
        return true;
    }
    if (name == QLatin1String("sim")) {
        QStringList problems;
        std::unique_ptr<SimD2xx> backend = make_sim_backend_from_environment(&problems);
        if (!problems.isEmpty()) {
            *problem = QStringLiteral("programmer emulator: ") + problems.join(QStringLiteral("; "));
            return false;
        }
        set_d2xx_backend(std::move(backend));
        return true;
    }
    *problem = QStringLiteral("--programmer takes sim or ftdi, not \"%1\"").arg(name);
    return false;
}
