#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>

#include "config/program_files.h"

class QSettings;
class QTextStream;
class thread_main;

// What every sub-command shares: the settings files as the window opens them, the chosen
// chip, the worker running in this thread, and the printing of its report lines.
class CliContext {
public:
    CliContext(QTextStream &out);
    ~CliContext();

    // Reads the common options (--chip NAME, --lang zh|en, --programmer sim|ftdi,
    // --trace FILE, --stats) out of args and leaves the rest; the programmer backend is
    // installed here, once.
    // False, with a message printed, when an option is malformed or the chip is unknown
    // (the command then exits with status 1).
    bool take_common_options(QStringList &args);

    thread_main &worker() { return *m_worker; }
    ProgramFiles &files() { return m_files; }
    // Text of a message key in the chosen language.
    QString text(const QString &key) const { return m_files.text(key); }
    // MainSetting/usb_ids of the per-user configuration, as written.
    QString configured_usb_ids() const;
    // Prints a line of the command itself, or of the worker; error lines start "error: ".
    void print(const QString &line, bool error = false);
    // Prints a problem with the command's own arguments; returns the exit status for it.
    int argument_error(const QString &line);
    // The exit status of the worker request that the command ran last.
    int request_exit_code() const;
    // Prints the link's figures when --stats asked for them; called once the command ran.
    void print_stats_if_asked();

private:
    void on_worker_line(const QString &msg, const QColor &colour);

    QTextStream &m_out;
    ProgramFiles m_files;
    thread_main *m_worker = nullptr;
    bool m_stats = false;
};

enum class RequestOutcome;
// 0 when the request succeeded, 1 when it failed, 2 when its input was refused. The colour
// of the lines it printed plays no part.
int exit_code_for(RequestOutcome outcome);

// Splits "--name=value" and "--name value" forms; returns the value and removes both
// from args, or an empty string with found false when absent.
QString take_option(QStringList &args, const QString &name, bool *found, bool *malformed);
