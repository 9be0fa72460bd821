// The programmer's firmware update against the emulator, as the worker runs it: the full
// update (family firmware, switch-over, main firmware) and the file loading a connection
// starts (family firmware alone). Prints the D2XX calls, the bytes each way and the transfer
// time the emulator models for a full-speed and a high-speed bridge, beside the same bytes
// sent one USB call per frame, as a frame-by-frame transfer would.
//
//   bench/firmware_bench [--latency MS]
//
// The firmware files are our own filler, made in a temporary folder. The bridge's latency
// timer is 1 ms by default, as the programs set it on real bridges.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include "config/chip_settings.h"
#include "config/texts.h"
#include "link/bulk_frames.h"
#include "link/firmware_frames.h"
#include "sim/sim_d2xx.h"
#include "sim/sim_transfer_model.h"
#include "worker/thread_main.h"

namespace {

constexpr int MAIN_BYTES = 120 * 1024;
constexpr int FAMILY_BYTES = 48 * 1024;

QByteArray filler(int count, unsigned seed)
{
    QByteArray bytes(count, '\0');
    unsigned x = seed;
    for (char &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = char((x >> 16) % 255);
    }
    return bytes;
}

// Intel HEX of data at 0x08000000, 32-byte records.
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
            record(4, 0, QByteArray::fromHex(QByteArray::number(0x0800 + (offset >> 16), 16).rightJustified(4, '0')));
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

struct Figures {
    int64_t calls = 0;
    int64_t to_device = 0;
    int64_t from_device = 0;
    int64_t full_us = 0;
    int64_t high_us = 0;
};

Figures figures_of(const SimCounters &c)
{
    return {c.opens + c.closes + c.reads + c.writes + c.purges + c.timeouts_set, c.bytes_to_device, c.bytes_from_device,
            c.full_speed_us, c.high_speed_us};
}

Figures minus(Figures a, const Figures &b)
{
    a.calls -= b.calls;
    a.to_device -= b.to_device;
    a.from_device -= b.from_device;
    a.full_us -= b.full_us;
    a.high_us -= b.high_us;
    return a;
}

// The same run with the bulk data sent one call per frame instead of in chunks: each
// extra call costs its bus frame (the bytes are the same).
Figures frame_by_frame(Figures measured, int64_t frames, int64_t chunks)
{
    measured.calls += frames - chunks;
    measured.full_us += (frames - chunks) * sim_write_cost_us(SimSpeed::full, 0);
    measured.high_us += (frames - chunks) * sim_write_cost_us(SimSpeed::high, 0);
    return measured;
}

QString ms(int64_t us)
{
    return QString::number(double(us) / 1000.0, 'f', 1);
}

QString row(const QString &name, const Figures &f)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(name, -44)
        .arg(f.calls, 7)
        .arg(f.to_device, 9)
        .arg(f.from_device, 9)
        .arg(ms(f.full_us), 9)
        .arg(ms(f.high_us), 9);
}

// One update on a fresh programmer; false when it did not succeed.
bool run_update(const QString &firmware_dir, int latency, bool update_mode, Figures *figures)
{
    SimConfig config;
    config.bridge.latency_ms = latency;
    // A programmer on the other family's firmware, so that the connection loads the
    // family firmware by itself when the update is not asked for.
    config.status.firmware_kind = update_mode ? SIM_FOLLOW_HOST : 1;
    std::unique_ptr<SimD2xx> backend = make_sim_backend(config);
    backend->set_recording(false);
    SimD2xx *sim = backend.get();
    set_d2xx_backend(std::move(backend));

    ChipSettings chip;
    chip.chip_type = 2;
    chip.chip_name = QStringLiteral("ZKA-1001");
    thread_main worker;
    const QString texts = QCoreApplication::applicationDirPath() + QStringLiteral("/language/english.ini");
    worker.slot_set_language(Texts::load(texts), QString(), QString(), true);
    worker.slot_set_chip(chip);
    worker.set_firmware_dir(firmware_dir);
    Figures before;
    if (update_mode) {
        worker.slot_connect();
        before = figures_of(sim->counters());
        worker.slot_set_firmware_update_needed(true);
        worker.slot_firmware_update();
    } else {
        worker.slot_connect(); // the family firmware does not suit: file loading
    }
    *figures = minus(figures_of(sim->counters()), before);
    return worker.last_request_outcome() == RequestOutcome::succeeded;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--latency"));
    const int latency = at > 0 ? arguments.value(at + 1).toInt() : 1;
    if (latency < 1 || latency > 255) {
        std::fprintf(stderr, "usage: firmware_bench [--latency 1..255]\n");
        return 2;
    }
    QTemporaryDir dir;
    const auto write_firmware = [&dir](const char *name, int bytes, unsigned seed) {
        return write_file(dir.filePath(QLatin1String(name)), intel_hex(filler(bytes, seed)));
    };
    if (!dir.isValid() || !write_firmware("Firmware_main.ihex", MAIN_BYTES, 1) ||
        !write_firmware("Firmware_Flash.ihex", FAMILY_BYTES, 2) || !write_firmware("Firmware_OTP.ihex", FAMILY_BYTES, 3))
        return 1;

    QTextStream out(stdout);
    out << QStringLiteral("bridge latency timer %1 ms; main firmware %2 KiB, family firmware %3 KiB; times in ms\n")
               .arg(latency)
               .arg(MAIN_BYTES / 1024)
               .arg(FAMILY_BYTES / 1024);
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("job"), -44)
               .arg(QStringLiteral("calls"), 7)
               .arg(QStringLiteral("to dev"), 9)
               .arg(QStringLiteral("from dev"), 9)
               .arg(QStringLiteral("full"), 9)
               .arg(QStringLiteral("high"), 9);
    const uint32_t main_words = MAIN_BYTES / 2;
    const int64_t main_total = int64_t(main_firmware_byte_total(main_words));
    const auto chunks_of = [](int64_t bytes) {
        return (bytes + int64_t(BULK_CHUNK_BYTES) - 1) / int64_t(BULK_CHUNK_BYTES);
    };
    for (bool update_mode : {true, false}) {
        Figures f;
        if (!run_update(dir.path(), latency, update_mode, &f)) {
            out << (update_mode ? "firmware update" : "file loading") << ": failed\n";
            return 1;
        }
        out << row(update_mode ? QStringLiteral("firmware update (family + main firmware)")
                               : QStringLiteral("connection that loads the family firmware"),
                   f)
            << '\n';
        // The family firmware's (byte, bit count) pairs and the main firmware's 5-byte frames.
        const int64_t frames = FAMILY_BYTES + (update_mode ? (main_total + 4) / 5 : 0);
        const int64_t chunks = chunks_of(2 * FAMILY_BYTES) + (update_mode ? chunks_of(main_total) : 0);
        out << row(QStringLiteral("  the same, one call per frame (modelled)"), frame_by_frame(f, frames, chunks))
            << '\n';
    }
    return 0;
}
