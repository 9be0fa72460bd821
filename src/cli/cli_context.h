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

    // Reads the common options (--chip NAME, --lang zh|en, --programmer sim|ftdi) out of args
    // and leaves the rest; the programmer backend is installed here, once.
    // False, with a message printed, when an option is malformed or the chip is unknown.
    bool take_common_options(QStringList &args);

    thread_main &worker() { return *m_worker; }
    // Error lines printed so far; a sub-command succeeds only with none.
    int error_lines() const { return m_error_lines; }
    // Prints a line of the command itself; error lines count like the worker's red ones.
    void print(const QString &line, bool error = false);
    int exit_code() const { return m_error_lines == 0 ? 0 : 1; }

private:
    void on_worker_line(const QString &msg, const QColor &colour);

    QTextStream &m_out;
    ProgramFiles m_files;
    thread_main *m_worker = nullptr;
    int m_error_lines = 0;
};

// Splits "--name=value" and "--name value" forms; returns the value and removes both
// from args, or an empty string with found false when absent.
QString take_option(QStringList &args, const QString &name, bool *found, bool *malformed);
