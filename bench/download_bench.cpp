// The programmer's main job against the emulator, as ombrel-cli runs it: a download (with
// the verification of the four channels that follows it) of a 128 KiB flash image and of a
// 64 KiB OTP image, and the voice step with 256 KiB of voice data; then the programmer's
// firmware update (48 KiB family firmware, 120 KiB main firmware) and the connection that
// loads the family firmware alone, each beside the same bytes sent one USB call per frame.
// Prints the D2XX calls, the transfer time the emulator models for a full-speed and a
// high-speed bridge and the wire floor (the bytes at the bus's bandwidth alone).
//
//   bench/download_bench [--latency MS]
//
// The bridge's latency timer is 1 ms by default, as the programs set it on real bridges;
// --latency 16 shows the bridge's factory setting. The run uses a temporary HOME, so the
// user's remembered options play no part. The firmware files are our own filler.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "backends/link_stats.h"
#include "cli/cli_context.h"
#include "cli/firmware_job.h"
#include "cli/programmer_job.h"
#include "link/bulk_frames.h"
#include "link/firmware_frames.h"
#include "sim/sim_transfer_model.h"
#include "worker/thread_main.h"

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

enum class Job {
    download,
    firmware_update,
    // a connection to a programmer on the OTP family's firmware, for a flash chip
    family_firmware_loading,
};

constexpr int MAIN_FIRMWARE_BYTES = 120 * 1024;
constexpr int FAMILY_FIRMWARE_BYTES = 48 * 1024;

struct Case {
    const char *name;
    const char *chip;
    int program_bytes;
    int voice_bytes;
    Job job = Job::download;
};

struct Paths {
    QString sim_ini;
    QString other_family_sim_ini; // the programmer runs the OTP family's firmware
    QString firmware_dir;
};

struct Outcome {
    int code = 0;
    LinkStats stats;
    QString log;
};

// The case's job in a context ready for it; its exit status.
int run_job(CliContext &context, const Paths &paths, const Case &c, const JobInput &input, const QString &log)
{
    switch (c.job) {
    case Job::download:
        break;
    case Job::firmware_update:
        return run_firmware_update(context, paths.firmware_dir);
    case Job::family_firmware_loading: {
        context.worker().set_firmware_dir(paths.firmware_dir);
        context.worker().slot_connect();
        const int code = context.request_exit_code();
        // A connection that found the firmware suitable would load nothing.
        return code == 0 && !log.contains(QStringLiteral("File loading completed")) ? 1 : code;
    }
    }
    return run_download(context, input);
}

Outcome run_case(const QTemporaryDir &dir, const Paths &paths, const Case &c)
{
    const bool other_family = c.job == Job::family_firmware_loading;
    qputenv("OMBREL_SIM", QFile::encodeName(other_family ? paths.other_family_sim_ini : paths.sim_ini));
    const QString hex = dir.filePath(QStringLiteral("%1.hex").arg(QLatin1String(c.chip)));
    const QString voice = dir.filePath(QStringLiteral("voice.bin"));
    Outcome outcome;
    if ((c.program_bytes && !write_file(hex, intel_hex(pattern(c.program_bytes, 7)))) ||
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
    outcome.code = run_job(context, paths, c, input, outcome.log);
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

// The same firmware job with its bulk data sent one USB call per frame instead of in
// chunks: the family firmware's (byte, bit count) pairs and the main firmware's 5-byte
// frames. Each extra call costs its bus frame; the bytes are the same.
LinkStats one_call_per_frame(LinkStats s, Job job)
{
    const auto chunks_of = [](int64_t bytes) {
        return (bytes + int64_t(BULK_CHUNK_BYTES) - 1) / int64_t(BULK_CHUNK_BYTES);
    };
    const int64_t main_bytes = int64_t(main_firmware_byte_total(MAIN_FIRMWARE_BYTES / 2));
    const bool update = job == Job::firmware_update;
    const int64_t frames = FAMILY_FIRMWARE_BYTES + (update ? (main_bytes + 4) / 5 : 0);
    const int64_t chunks = chunks_of(2 * FAMILY_FIRMWARE_BYTES) + (update ? chunks_of(main_bytes) : 0);
    s.calls += frames - chunks;
    s.writes += frames - chunks;
    s.full_speed_us += (frames - chunks) * sim_write_cost_us(SimSpeed::full, 0);
    s.high_speed_us += (frames - chunks) * sim_write_cost_us(SimSpeed::high, 0);
    return s;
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
    Paths paths{dir.filePath(QStringLiteral("sim.ini")), dir.filePath(QStringLiteral("sim_otp_firmware.ini")),
                dir.filePath(QStringLiteral("Firmware"))};
    const QByteArray bridge = QStringLiteral("[bridge]\nlatency_ms=%1\nspeed=full\n").arg(latency).toUtf8();
    const auto write_firmware = [&paths](const char *name, int bytes, unsigned seed) {
        return write_file(QDir(paths.firmware_dir).filePath(QLatin1String(name)), intel_hex(pattern(bytes, seed)));
    };
    if (!write_file(paths.sim_ini, bridge) ||
        !write_file(paths.other_family_sim_ini, bridge + "[status]\nfirmware_kind=1\n") ||
        !QDir().mkpath(paths.firmware_dir) || !write_firmware("Firmware_main.ihex", MAIN_FIRMWARE_BYTES, 1) ||
        !write_firmware("Firmware_Flash.ihex", FAMILY_FIRMWARE_BYTES, 2) ||
        !write_firmware("Firmware_OTP.ihex", FAMILY_FIRMWARE_BYTES, 3))
        return 1;
    qunsetenv("OMBREL_TRACE");

    const Case cases[] = {
        {"flash 128 KiB, download + verify", "ZKD-4003", 0x20000, 0},
        {"OTP 64 KiB, download + verify", "ZKO-1620", 0x10000, 0},
        {"voice chip, 1 KiB program", "ZKD-4004", 0x400, 0},
        {"same with 256 KiB voice data", "ZKD-4004", 0x400, 0x40000},
        {"firmware update (family + main)", "ZKA-1001", 0, 0, Job::firmware_update},
        {"connection loading family firmware", "ZKA-1001", 0, 0, Job::family_firmware_loading},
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
        const Outcome outcome = run_case(dir, paths, c);
        if (outcome.code != 0) {
            out << QLatin1String(c.name) << QStringLiteral(": failed (exit status %1)\n").arg(outcome.code)
                << outcome.log;
            return 1;
        }
        figures.push_back(outcome.stats);
        out << row(QLatin1String(c.name), outcome.stats) << '\n';
        if (c.job != Job::download)
            out << row(QStringLiteral("  the same, one call per frame"), one_call_per_frame(outcome.stats, c.job))
                << '\n';
    }
    out << row(QStringLiteral("voice step alone (difference)"), minus(figures[3], figures[2])) << '\n';
    return 0;
}
