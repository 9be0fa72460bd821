#pragma once

#include <QColor>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

#include "cli/cli_report.h"
#include "config/program_files.h"

class QSettings;
class QTextStream;
class thread_main;

// What every sub-command shares: the settings files as the window opens them, the chosen
// chip, the worker running in this thread, the printing of its report lines and the JSON
// report of the run.
class CliContext {
public:
    // Lines go to out; with --json - they go to err and out carries the report alone.
    CliContext(QTextStream &out, QTextStream &err, const QString &command);
    ~CliContext();

    // Reads the common options (--json FILE, --chip NAME, --lang zh|en, --programmer
    // sim|ftdi[:serial=SERIAL|:bus=B,address=A], --trace FILE, --stats) out of args and
    // leaves the rest; the programmer backend is installed here, once. --json comes first,
    // so that a report file that cannot be written stops the run before anything else.
    // False, with a message printed, when an option is malformed, the chip is unknown or the
    // programmer asked for is not attached; exit_status() then tells the command's status.
    bool take_common_options(QStringList &args);

    thread_main &worker() { return *m_worker; }
    ProgramFiles &files() { return m_files; }
    CliReport &report() { return m_report; }
    // Text of a message key in the chosen language.
    QString text(const QString &key) const { return m_files.text(key); }
    // MainSetting/usb_ids of the per-user configuration, as written.
    QString configured_usb_ids() const;
    // Prints a line of the command itself, or of the worker; error lines start "error: ".
    void print(const QString &line, bool error = false);
    // Prints the text of a message key followed by value.
    void print_key(const QString &key, const QString &value, bool error);
    // Prints a problem with the command's own arguments; returns the exit status for it.
    int argument_error(const QString &line);
    // The exit status of the worker request that the command ran last.
    int request_exit_code() const;
    // Ends the run of a command that returned status: a connection that found the
    // programmer held by another process is said so (status 3), the link's figures are
    // printed when --stats asked for them, and the JSON report is written. Returns the
    // process's exit status.
    int finish(int status);

private:
    void on_worker_line(const QString &msg, const QColor &colour);
    void emit_line(const QString &key, const QString &value, const QString &line, const QColor &colour, bool error);
    bool take_json_option(QStringList &args);
    bool install_chosen_programmer(const QString &programmer);

    QTextStream *m_out;
    QTextStream &m_err;
    ProgramFiles m_files;
    thread_main *m_worker = nullptr;
    bool m_stats = false;
    CliReport m_report;
    QString m_pending_key;
    // The report's file; --json - writes to standard output.
    std::unique_ptr<QFile> m_json;
    bool m_json_stdout = false;
};

enum class RequestOutcome;
// 0 when the request succeeded, 1 when it failed, 2 when its input was refused. The colour
// of the lines it printed plays no part.
int exit_code_for(RequestOutcome outcome);
// The programmer the command asked for was held by another process.
constexpr int EXIT_PROGRAMMER_IN_USE = 3;

// Splits "--name=value" and "--name value" forms; returns the value and removes both
// from args, or an empty string with found false when absent.
QString take_option(QStringList &args, const QString &name, bool *found, bool *malformed);
