/*
 * Picks and installs the D2XX backend at start-up. A --programmer value, taken from the arguments
 * or the environment, is parsed into a backend name and a device choice. The emulator or the
 * libftdi backend is then built; the libftdi one uses the built-in USB IDs extended from the
 * environment and the configuration, and is wrapped in a CountingBackend. When a bridge is named
 * it must match exactly one attached bridge. Each install also sets the static lister that
 * attached_bridges calls later.
 */
#include "backends/programmer_backends.h"

#include "backends/link_stats.h"
#include "platform/d2xx_ftdi.h"
#include "sim/sim_d2xx.h"

#include <functional>

QString programmer_from_arguments(const QStringList &arguments)
{
    const QString flag = QStringLiteral("--programmer");
    // The first flag found wins. For "--programmer=sim", mid(13) gives "sim"; a bare
    // "--programmer" as the last argument has no value and is passed over.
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
    // An empty value, as from "--programmer=", falls through to the environment variable and then
    // to "ftdi".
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

bool parse_programmer_choice(const QString &text, ProgrammerChoice *choice, QString *problem)
{
    // Only the first colon splits: "ftdi:serial=AB:CD" gives backend "ftdi" and leaves
    // "serial=AB:CD" for parse_device_choice.
    const int colon = text.indexOf(QLatin1Char(':'));
    ProgrammerChoice parsed;
    parsed.backend = colon < 0 ? text : text.left(colon);
    if (parsed.backend != QLatin1String("sim") && parsed.backend != QLatin1String("ftdi")) {
        *problem = QStringLiteral("--programmer takes sim or ftdi, not \"%1\"").arg(text);
        return false;
    }
    std::string why;
    if (colon >= 0 && !parse_device_choice(text.mid(colon + 1).toStdString(), &parsed.device, &why)) {
        *problem = QStringLiteral("--programmer %1: %2").arg(text, QString::fromStdString(why));
        return false;
    }
    *choice = parsed;
    return true;
}

namespace {

// Lists what the installed backend would find; kept beside it.
std::function<std::vector<AttachedBridge>()> &bridge_lister()
{
    // Empty until an install succeeds, which attached_bridges checks before calling it.
    static std::function<std::vector<AttachedBridge>()> lister;
    return lister;
}

QString bridge_list_text(const std::vector<AttachedBridge> &bridges)
{
    QStringList items;
    for (const AttachedBridge &b : bridges)
        items << QStringLiteral("%1 (bus %2, address %3)").arg(QString::fromStdString(b.serial)).arg(b.bus).arg(b.address);
    return items.isEmpty() ? QStringLiteral("none") : items.join(QStringLiteral(", "));
}

// The one bridge the choice names among those found; false with the outcome otherwise.
bool pick_bridge(const std::vector<AttachedBridge> &found, const DeviceChoice &choice, AttachedBridge *picked,
                 InstallOutcome *outcome)
{
    const std::vector<AttachedBridge> chosen = bridges_chosen(found, choice);
    // The description is filled before the checks, so both failure outcomes carry the bridge
    // named. Success clears it and records the bridge instead.
    outcome->text = QString::fromStdString(describe_device_choice(choice));
    if (chosen.empty()) {
        outcome->problem = InstallProblem::no_match;
        outcome->found = bridge_list_text(found);
        return false;
    }
    if (chosen.size() > 1) {
        outcome->problem = InstallProblem::several_match;
        outcome->found = bridge_list_text(chosen);
        return false;
    }
    *picked = chosen.front();
    outcome->text.clear();
    outcome->bridge = *picked;
    return true;
}

InstallOutcome setup_problem(const QString &text)
{
    InstallOutcome outcome;
    outcome.problem = InstallProblem::setup;
    outcome.text = text;
    return outcome;
}

InstallOutcome install_ftdi(const DeviceChoice &choice, const QString &configured_usb_ids)
{
    std::vector<UsbBridgeId> ids;
    QString problem;
    // A malformed ID list stops the install before any bridge is listed.
    if (!programmer_usb_ids(configured_usb_ids, &ids, &problem))
        return setup_problem(problem);
    InstallOutcome outcome;
    AttachedBridge picked;
    // With no bridge named, nothing is listed and picked keeps its default, so the backend is
    // built from that default's channels.
    if (choice.by != DeviceChoice::By::any && !pick_bridge(list_libftdi_bridges(ids), choice, &picked, &outcome))
        return outcome;
    std::string trace_problem;
    std::unique_ptr<D2xxBackend> backend = make_libftdi_backend(ids, choice, picked.channels, &trace_problem);
    if (!trace_problem.empty())
        return setup_problem(QString::fromStdString(trace_problem));
    // The emulator counts its own calls; real bridges are counted on their way.
    set_d2xx_backend(std::make_unique<CountingBackend>(std::move(backend), FtdiBackend::latency_ms));
    // The IDs are captured by copy, so later listings search the same bridges as the install.
    bridge_lister() = [ids] { return list_libftdi_bridges(ids); };
    return outcome;
}

InstallOutcome install_sim(const DeviceChoice &choice)
{
    QStringList problems;
    std::unique_ptr<SimD2xx> backend = make_sim_backend_from_environment(&problems);
    if (!problems.isEmpty())
        return setup_problem(QStringLiteral("programmer emulator: ") + problems.join(QStringLiteral("; ")));
    InstallOutcome outcome;
    AttachedBridge picked;
    if (choice.by != DeviceChoice::By::any) {
        // When a bridge is named, the emulator is narrowed to it with show_only before it is
        // installed.
        if (!pick_bridge(backend->attached(), choice, &picked, &outcome))
            return outcome;
        backend->show_only(picked.index);
    }
    // The raw pointer is taken before the move, because after std::move the unique_ptr is null.
    // Ownership passes to the installed backend.
    SimD2xx *sim = backend.get();
    set_d2xx_backend(std::move(backend));
    bridge_lister() = [sim] { return sim->attached(); };
    return outcome;
}

} // namespace

InstallOutcome install_programmer_choice(const QString &programmer, const QString &configured_usb_ids)
{
    ProgrammerChoice choice;
    QString problem;
    if (!parse_programmer_choice(programmer, &choice, &problem))
        return setup_problem(problem);
    // Parsing admits only "ftdi" and "sim", so anything that is not "ftdi" here is the emulator.
    return choice.backend == QLatin1String("ftdi") ? install_ftdi(choice.device, configured_usb_ids)
                                                   : install_sim(choice.device);
}

bool install_programmer(const QString &programmer, const QString &configured_usb_ids, QString *problem)
{
    const InstallOutcome outcome = install_programmer_choice(programmer, configured_usb_ids);
    // Each problem becomes one English line for the caller; only none returns true.
    switch (outcome.problem) {
    case InstallProblem::none:
        return true;
    case InstallProblem::setup:
        *problem = outcome.text;
        break;
    case InstallProblem::no_match:
        *problem = QStringLiteral("no programmer with %1 is attached; attached: %2").arg(outcome.text, outcome.found);
        break;
    case InstallProblem::several_match:
        *problem = QStringLiteral("more than one programmer has %1: %2").arg(outcome.text, outcome.found);
        break;
    }
    return false;
}

std::vector<AttachedBridge> attached_bridges()
{
    // Lists anew on each call, so a bridge plugged in later shows up. Before any install the list
    // is empty.
    return bridge_lister() ? bridge_lister()() : std::vector<AttachedBridge>();
}
