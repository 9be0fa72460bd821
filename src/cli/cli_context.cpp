#include "cli/cli_context.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "config/report_colours.h"
#include "backends/programmer_backends.h"
#include "worker/meta_types.h"
#include "worker/request_outcome.h"
#include "worker/thread_main.h"

CliContext::CliContext(QTextStream &out) : m_out(out), m_files(QCoreApplication::applicationDirPath())
{
    register_meta_types();
    m_worker = new thread_main(nullptr);
    QObject::connect(m_worker, qOverload<QString, QColor>(&thread_main::signal_print_msg),
                     [this](const QString &msg, const QColor &colour) { on_worker_line(msg, colour); });
}

CliContext::~CliContext()
{
    delete m_worker;
}

QString take_option(QStringList &args, const QString &name, bool *found, bool *malformed)
{
    *found = false;
    *malformed = false;
    const QString flag = QStringLiteral("--") + name;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(flag + QLatin1Char('='))) {
            *found = true;
            const QString value = args[i].mid(flag.size() + 1);
            args.removeAt(i);
            return value;
        }
        if (args[i] == flag) {
            *found = true;
            if (i + 1 >= args.size()) {
                *malformed = true;
                args.removeAt(i);
                return QString();
            }
            const QString value = args[i + 1];
            args.removeAt(i + 1);
            args.removeAt(i);
            return value;
        }
    }
    return QString();
}

bool CliContext::take_common_options(QStringList &args)
{
    bool found = false;
    bool malformed = false;
    const QString lang = take_option(args, QStringLiteral("lang"), &found, &malformed);
    if (malformed || (found && lang != QLatin1String("zh") && lang != QLatin1String("en"))) {
        print(QStringLiteral("--lang takes zh or en"), true);
        return false;
    }
    if (found)
        m_files.use_english(lang == QLatin1String("en"));
    for (const QString &warning : m_files.warnings())
        print(warning, false);
    const QString damaged = m_files.catalogue_problem();
    if (!damaged.isEmpty())
        print(damaged, true);
    m_worker->slot_set_language(m_files.texts(), m_files.paths().user_conf_file, m_files.paths().temp_dir,
                                m_files.english());

    const QString programmer = take_option(args, QStringLiteral("programmer"), &found, &malformed);
    QString problem;
    if (malformed || (found && programmer.isEmpty())) {
        print(QStringLiteral("--programmer takes sim or ftdi"), true);
        return false;
    }
    if (!install_programmer(chosen_programmer(programmer), configured_usb_ids(), &problem)) {
        print(problem, true);
        return false;
    }

    QString chip = take_option(args, QStringLiteral("chip"), &found, &malformed);
    if (malformed) {
        print(QStringLiteral("--chip takes a chip model name"), true);
        return false;
    }
    const QStringList names = m_files.chip_names();
    if (!found)
        chip = names.value(m_files.saved_chip_index());
    ChipSettings settings;
    if (!m_files.load_chip(chip, settings)) {
        print(QStringLiteral("unknown chip \"%1\"; the catalogue has: %2").arg(chip, names.join(QStringLiteral(", "))),
              true);
        return false;
    }
    m_worker->slot_set_chip(settings);
    return true;
}

void CliContext::print(const QString &line, bool error)
{
    if (error)
        m_out << "error: ";
    m_out << line << '\n';
    m_out.flush();
}

QString CliContext::configured_usb_ids() const
{
    return setting_text(m_files.user_conf(), QStringLiteral("MainSetting/usb_ids"));
}

int CliContext::argument_error(const QString &line)
{
    print(line, true);
    return 1;
}

int CliContext::request_exit_code() const
{
    return exit_code_for(m_worker->last_request_outcome());
}

int exit_code_for(RequestOutcome outcome)
{
    switch (outcome) {
    case RequestOutcome::succeeded:
        return 0;
    case RequestOutcome::failed:
        break;
    case RequestOutcome::refused:
        return 2;
    }
    return 1;
}

void CliContext::on_worker_line(const QString &msg, const QColor &colour)
{
    print(msg, is_error_line(colour));
}
