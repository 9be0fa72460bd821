// The programmer's main job against the emulator, as ombrel-cli runs it: a download (with
// the verification of the four channels that follows it) of a 128 KiB flash image and of a
// 64 KiB OTP image, and the voice step with 256 KiB of voice data. Prints the D2XX calls,
// the transfer time the emulator models for a full-speed and a high-speed bridge and the
// wire floor (the bytes at the bus's bandwidth alone).
//
//   bench/download_bench [--latency MS]
//
// The bridge's latency timer is 1 ms by default, as the programs set it on real bridges;
// --latency 16 shows the bridge's factory setting. The run uses a temporary HOME, so the
// user's remembered options play no part.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "backends/link_stats.h"
#include "cli/cli_context.h"
#include "cli/programmer_job.h"

namespace {

// count bytes of our own (none 0xFF, so the used area is the whole block)
QByteArray pattern(int count, unsigned seed)
{
    QByteArray bytes(count, '\0');
    unsigned x = seed;
    for (char &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = char((x >> 16) % 255);
    }
    return bytes;
}

// Intel HEX of data at address 0: 32-byte data records, a linear address record at every
// 64 KiB.
QByteArray intel_hex(const QByteArray &data)
{
    QByteArray text;
    auto record = [&text](int type, unsigned address, const QByteArray &bytes) {
        QByteArray r;
        r.append(char(bytes.size()));
        r.append(char(address >> 8));
        r.append(char(address));
        r.append(char(type));
        r.append(bytes);
        unsigned sum = 0;
        for (char c : r)
            sum += static_cast<unsigned char>(c);
        r.append(char(-sum));
        text += ':' + r.toHex().toUpper() + "\r\n";
    };
    for (int offset = 0; offset < data.size(); offset += 32) {
        if (offset % 0x10000 == 0)
            record(4, 0, QByteArray::fromHex(QByteArray::number(offset >> 16, 16).rightJustified(4, '0')));
        record(0, unsigned(offset) & 0xFFFF, data.mid(offset, 32));
    }
    record(1, 0, QByteArray());
    return text;
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

struct Case {
    const char *name;
    const char *chip;
    int program_bytes;
    int voice_bytes;
};

struct Outcome {
    int code = 0;
    LinkStats stats;
    QString log;
};

Outcome run_case(const QTemporaryDir &dir, const Case &c)
{
    const QString hex = dir.filePath(QStringLiteral("%1.hex").arg(QLatin1String(c.chip)));
    const QString voice = dir.filePath(QStringLiteral("voice.bin"));
    Outcome outcome;
    if (!write_file(hex, intel_hex(pattern(c.program_bytes, 7))) ||
        (c.voice_bytes && !write_file(voice, pattern(c.voice_bytes, 11)))) {
        outcome.code = 1;
        outcome.log = QStringLiteral("cannot write the files of the case");
        return outcome;
    }
    QTextStream out(&outcome.log);
    CliContext context(out, out, QStringLiteral("download"));
    QStringList args{QStringLiteral("--programmer=sim"), QStringLiteral("--lang=en"), QStringLiteral("--chip"),
                     QLatin1String(c.chip)};
    if (!context.take_common_options(args)) {
        outcome.code = 1;
        return outcome;
    }
    JobInput input;
    input.hex = hex;
    if (c.voice_bytes)
        input.voice = voice;
    outcome.code = run_download(context, input);
    outcome.stats = installed_link_stats();
    return outcome;
}

QString ms(int64_t us)
{
    return QString::number(double(us) / 1000.0, 'f', 1);
}

QString row(const QString &name, const LinkStats &s)
{
    const double ratio = s.full_speed_floor_us() ? double(s.full_speed_us) / double(s.full_speed_floor_us()) : 0;
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(name, -34)
        .arg(s.calls, 7)
        .arg(s.bytes_to_device, 9)
        .arg(s.bytes_from_device, 9)
        .arg(ms(s.full_speed_us), 9)
        .arg(ms(s.high_speed_us), 9)
        .arg(ms(s.full_speed_floor_us()), 9)
        .arg(QString::number(ratio, 'f', 2), 6);
}

LinkStats minus(LinkStats a, const LinkStats &b)
{
    a.calls -= b.calls;
    a.reads -= b.reads;
    a.writes -= b.writes;
    a.bytes_to_device -= b.bytes_to_device;
    a.bytes_from_device -= b.bytes_from_device;
    a.full_speed_us -= b.full_speed_us;
    a.high_speed_us -= b.high_speed_us;
    return a;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--latency"));
    const int latency = at > 0 ? arguments.value(at + 1).toInt() : 1;
    if (latency < 1 || latency > 255) {
        std::fprintf(stderr, "usage: download_bench [--latency 1..255]\n");
        return 2;
    }
    const QString sim_ini = dir.filePath(QStringLiteral("sim.ini"));
    if (!write_file(sim_ini, QStringLiteral("[bridge]\nlatency_ms=%1\nspeed=full\n").arg(latency).toUtf8()))
        return 1;
    qputenv("OMBREL_SIM", QFile::encodeName(sim_ini));
    qunsetenv("OMBREL_TRACE");

    const Case cases[] = {
        {"flash 128 KiB, download + verify", "ZKD-4003", 0x20000, 0},
        {"OTP 64 KiB, download + verify", "ZKO-1620", 0x10000, 0},
        {"voice chip, 1 KiB program", "ZKD-4004", 0x400, 0},
        {"same with 256 KiB voice data", "ZKD-4004", 0x400, 0x40000},
    };
    QTextStream out(stdout);
    out << QStringLiteral("bridge latency timer %1 ms; times in ms; ratio = modelled / floor at full speed\n").arg(latency);
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("job"), -34)
               .arg(QStringLiteral("calls"), 7)
               .arg(QStringLiteral("to dev"), 9)
               .arg(QStringLiteral("from dev"), 9)
               .arg(QStringLiteral("full"), 9)
               .arg(QStringLiteral("high"), 9)
               .arg(QStringLiteral("floor"), 9)
               .arg(QStringLiteral("ratio"), 6);
    std::vector<LinkStats> figures;
    for (const Case &c : cases) {
        const Outcome outcome = run_case(dir, c);
        if (outcome.code != 0) {
            out << QLatin1String(c.name) << QStringLiteral(": failed (exit status %1)\n").arg(outcome.code)
                << outcome.log;
            return 1;
        }
        figures.push_back(outcome.stats);
        out << row(QLatin1String(c.name), outcome.stats) << '\n';
    }
    out << row(QStringLiteral("voice step alone (difference)"), minus(figures[3], figures[2])) << '\n';
    return 0;
}
