#pragma once

// Runs ombrel-cli as its own process against the emulator, for the tests of the command line.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

struct CliRun {
    int exit_code = -1;
    QString out;
    QString err;
};

inline void write_test_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QString cli_program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel-cli");
}

// The process, set up to run with the emulator configured by the file sim_ini (none: its
// defaults); started by the caller, so that several can run at once.
inline void prepare_cli(QProcess &process, const QString &sim_ini)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"OMBREL_PROGRAMMER", "OMBREL_TRACE", "OMBREL_SIM"})
        env.remove(QLatin1String(name));
    if (!sim_ini.isEmpty())
        env.insert(QStringLiteral("OMBREL_SIM"), sim_ini);
    process.setProcessEnvironment(env);
    process.setProgram(cli_program());
}

inline CliRun finished_cli(QProcess &process)
{
    CliRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline CliRun run_cli(const QStringList &arguments, const QString &sim_ini = QString())
{
    QProcess process;
    prepare_cli(process, sim_ini);
    process.setArguments(arguments);
    process.start();
    return finished_cli(process);
}

inline QJsonObject read_json(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}
