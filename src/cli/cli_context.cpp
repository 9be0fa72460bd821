/*
 * Holds the state a CLI sub-command's run shares. It owns the worker, parses the options every
 * command accepts, installs the programmer, loads the chip, and prints each line to the output
 * stream while recording it in the JSON report; finish writes that report. Worker lines arrive
 * through two signals, a message key and then the formatted line, and on_worker_line joins them
 * again. take_common_options hands the worker its language, paths and chip.
 */
#include "cli/cli_context.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTextStream>

#include "backends/link_stats.h"
#include "backends/programmer_backends.h"
#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "config/report_colours.h"
#include "options/verify_listing.h"
#include "platform/d2xx_backend.h"
#include "worker/meta_types.h"
#include "worker/request_outcome.h"
#include "worker/thread_main.h"

namespace {

// Turns the link counters into the report's stats object; the two floor entries are computed by
// LinkStats, not stored.
QJsonObject stats_json(const LinkStats &s)
{
    return QJsonObject{
        {QStringLiteral("calls"), double(s.calls)},
        {QStringLiteral("reads"), double(s.reads)},
        {QStringLiteral("writes"), double(s.writes)},
        {QStringLiteral("bytes_to_device"), double(s.bytes_to_device)},
        {QStringLiteral("bytes_from_device"), double(s.bytes_from_device)},
        {QStringLiteral("full_speed_us"), double(s.full_speed_us)},
        {QStringLiteral("high_speed_us"), double(s.high_speed_us)},
        {QStringLiteral("full_speed_floor_us"), double(s.full_speed_floor_us())},
        {QStringLiteral("high_speed_floor_us"), double(s.high_speed_floor_us())},
    };
}

// Records what was asked for and which bridge was chosen. backend is the text before the first
// ':', so "ftdi:serial=X" gives "ftdi". serial, bus and address are null when no bridge was
// chosen.
QJsonObject programmer_json(const QString &requested, const InstallOutcome &installed)
{
    QJsonObject p;
    p.insert(QStringLiteral("requested"), requested);
    p.insert(QStringLiteral("backend"), requested.section(QLatin1Char(':'), 0, 0));
    const bool chosen = installed.bridge.has_value();
    p.insert(QStringLiteral("serial"), chosen ? QJsonValue(QString::fromStdString(installed.bridge->serial)) : QJsonValue());
    p.insert(QStringLiteral("bus"), chosen ? QJsonValue(installed.bridge->bus) : QJsonValue());
    p.insert(QStringLiteral("address"), chosen ? QJsonValue(installed.bridge->address) : QJsonValue());
    return p;
}

} // namespace

// out is held by pointer because --json - later swaps it for err. The worker has no parent and is
// deleted in the destructor.
CliContext::CliContext(QTextStream &out, QTextStream &err, const QString &command)
    : m_out(&out), m_err(err), m_files(QCoreApplication::applicationDirPath())
{
    m_report.set_command(command);
    m_report.set_started(QDateTime::currentDateTimeUtc());
    register_meta_types();
    m_worker = new thread_main(nullptr);
    // The key is kept until the next message line, which on_worker_line pairs with it.
    QObject::connect(m_worker, &thread_main::signal_print_key, [this](const QString &key) { m_pending_key = key; });
    QObject::connect(m_worker, qOverload<QString, QColor>(&thread_main::signal_print_msg),
                     [this](const QString &msg, const QColor &colour) { on_worker_line(msg, colour); });
}

CliContext::~CliContext()
{
    delete m_worker;
}

// Handles the first "--name=value" or "--name value" it finds; the second form takes the next
// argument even when it starts with "--". With args {"--chip", "X", "go"} it returns "X" and
// leaves {"go"}. A bare "--name" as the last argument sets malformed and is removed, and "--name="
// gives found with an empty value.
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

// An empty or missing path is refused. "-" sends the report to standard output and moves printed
// lines to the error stream. Any other path is created or truncated now, so a path that cannot be
// written fails before any device work.
bool CliContext::take_json_option(QStringList &args)
{
    bool found = false;
    bool malformed = false;
    const QString path = take_option(args, QStringLiteral("json"), &found, &malformed);
    if (malformed || (found && path.isEmpty())) {
        print(QStringLiteral("--json takes a file name, or - for standard output"), true);
        return false;
    }
    if (!found)
        return true;
    if (path == QLatin1String("-")) {
        // Standard output carries the report alone; the lines go beside it.
        m_json_stdout = true;
        m_out = &m_err;
        return true;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        print(QStringLiteral("--json: cannot write %1: %2").arg(path, file->errorString()), true);
        return false;
    }
    m_json = std::move(file);
    return true;
}

// The programmer record goes into the report before the outcome is checked, so a failed install
// still shows what was requested; the two match problems add the request text and what was found.
bool CliContext::install_chosen_programmer(const QString &programmer)
{
    const QString requested = chosen_programmer(programmer);
    const InstallOutcome installed = install_programmer_choice(requested, configured_usb_ids());
    m_report.set_programmer(programmer_json(requested, installed));
    switch (installed.problem) {
    case InstallProblem::none:
        return true;
    case InstallProblem::setup:
        print(installed.text, true);
        break;
    case InstallProblem::no_match:
        print_key(QStringLiteral("COMMUNICATION_ERROR/no_programmer_matches"),
                  QStringLiteral(" %1 (%2)").arg(installed.text, installed.found), true);
        break;
    case InstallProblem::several_match:
        print_key(QStringLiteral("COMMUNICATION_ERROR/several_programmers_match"),
                  QStringLiteral(" %1 (%2)").arg(installed.text, installed.found), true);
        break;
    }
    return false;
}

bool CliContext::take_common_options(QStringList &args)
{
    if (!take_json_option(args))
        return false;
    bool found = false;
    bool malformed = false;
    // --lang is applied before the channel headings and the worker's texts are taken, so both use
    // the chosen language.
    const QString lang = take_option(args, QStringLiteral("lang"), &found, &malformed);
    if (malformed || (found && lang != QLatin1String("zh") && lang != QLatin1String("en"))) {
        print(QStringLiteral("--lang takes zh or en"), true);
        return false;
    }
    if (found)
        m_files.use_english(lang == QLatin1String("en"));
    QStringList headings;
    for (int channel = 0; channel < 4; ++channel)
        headings << channel_heading(channel, m_files.english()).front().text;
    m_report.set_channel_headings(headings);
    for (const QString &warning : m_files.warnings())
        print(warning, false);
    const QString damaged = m_files.catalogue_problem();
    if (!damaged.isEmpty())
        print(damaged, true);
    m_worker->slot_set_language(m_files.texts(), m_files.paths().user_conf_file, m_files.paths().temp_dir,
                                m_files.english());

    // The trace of this run alone, in a fresh file; both backends write OMBREL_TRACE.
    const QString trace = take_option(args, QStringLiteral("trace"), &found, &malformed);
    if (malformed || (found && trace.isEmpty())) {
        print(QStringLiteral("--trace takes a file name"), true);
        return false;
    }
    if (found) {
        QFile file(trace);
        // Opening checks that the path can be written before the variable is set; the file closes
        // again when this block ends.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            print(QStringLiteral("--trace: cannot write %1").arg(trace), true);
            return false;
        }
        qputenv("OMBREL_TRACE", QFile::encodeName(trace));
    }
    m_stats = args.removeAll(QStringLiteral("--stats")) > 0;

    const QString programmer = take_option(args, QStringLiteral("programmer"), &found, &malformed);
    if (malformed || (found && programmer.isEmpty())) {
        print(QStringLiteral("--programmer takes sim or ftdi"), true);
        return false;
    }
    // Installed after the language is set, so its messages come in the chosen language.
    if (!install_chosen_programmer(programmer))
        return false;

    QString chip = take_option(args, QStringLiteral("chip"), &found, &malformed);
    if (malformed) {
        print(QStringLiteral("--chip takes a chip model name"), true);
        return false;
    }
    const QStringList names = m_files.chip_names();
    // Without --chip the saved index picks the name; an index outside the list gives an empty
    // name.
    if (!found)
        chip = names.value(m_files.saved_chip_index());
    ChipSettings settings;
    if (!m_files.load_chip(chip, settings)) {
        print(QStringLiteral("unknown chip \"%1\"; the catalogue has: %2").arg(chip, names.join(QStringLiteral(", "))),
              true);
        return false;
    }
    m_report.set_chip(settings.chip_name);
    m_worker->slot_set_chip(settings);
    return true;
}

// Each line goes to the current output stream, flushed at once, and into the report with its key,
// value and colour.
void CliContext::emit_line(const QString &key, const QString &value, const QString &line, const QColor &colour,
                           bool error)
{
    if (error)
        *m_out << "error: ";
    *m_out << line << '\n';
    m_out->flush();
    m_report.add_message(key, colour, line, value, error);
}

void CliContext::print(const QString &line, bool error)
{
    emit_line(QString(), QString(), line, report_colour(error ? ReportKind::error : ReportKind::progress), error);
}

void CliContext::print_key(const QString &key, const QString &value, bool error)
{
    // The printed line is the key's text with value appended, while the report keeps key and value
    // apart.
    emit_line(key, value, text(key) + value, report_colour(error ? ReportKind::error : ReportKind::progress), error);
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

int CliContext::finish(int status)
{
    // The connection tried every device it may use and found none free to answer.
    if (status != 0 && m_report.reported(QStringLiteral("COMMUNICATION_ERROR/connection_error")) &&
        d2xx_opens_refused_in_use() > 0) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/programmer_in_use"), QString(), true);
        status = EXIT_PROGRAMMER_IN_USE;
    }
    // The stats are read even without --stats, because the JSON report includes them.
    const LinkStats stats = installed_link_stats();
    if (m_stats)
        for (const QString &line : link_stats_lines(stats))
            print(QStringLiteral("stats: ") + line);
    if (!m_json && !m_json_stdout)
        return status;
    m_report.set_stats(stats_json(stats));
    m_report.set_exit_status(status);
    m_report.set_ended(QDateTime::currentDateTimeUtc());
    const QByteArray json = QJsonDocument(m_report.to_json()).toJson(QJsonDocument::Indented);
    if (m_json_stdout) {
        // Writes the JSON bytes to stdout through a QFile; m_out already points at the error
        // stream, so no printed line mixes with the report.
        QFile out;
        if (out.open(stdout, QIODevice::WriteOnly) && out.write(json) == json.size() && out.flush())
            return status;
    } else if (m_json->write(json) == json.size() && m_json->flush()) {
        m_json->close();
        return status;
    }
    // A report that cannot be written turns a success into status 1 but keeps an earlier failure's
    // status.
    m_err << "error: the JSON report could not be written\n";
    m_err.flush();
    return status == 0 ? 1 : status;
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

// Pairs the line with the key signalled just before it. If the line starts with that key's text,
// the rest is the value: a key text "Connected" and a line "Connected COM3" give the value "
// COM3". With no key, key_text is empty, so the line goes out with an empty key and value.
// Clearing the key keeps it from sticking to a later line.
void CliContext::on_worker_line(const QString &msg, const QColor &colour)
{
    const QString key = m_pending_key;
    m_pending_key.clear();
    const QString key_text = key.isEmpty() ? QString() : text(key);
    const QString value = !key.isEmpty() && msg.startsWith(key_text) ? msg.mid(key_text.size()) : QString();
    emit_line(msg.startsWith(key_text) ? key : QString(), value, msg, colour, is_error_line(colour));
}
