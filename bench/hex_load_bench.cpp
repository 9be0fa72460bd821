// Times loading a HEX file of a full 128 KiB program (read, parse, used area, check numbers)
// beside objcopy converting the same file to binary, and checks that both give the same
// bytes. Usage: hex_load_bench [FILE.hex] [rounds]; without a file it makes one with objcopy
// from 128 KiB of pseudo-random data linked at 0x08000000 (16-byte records, CR LF).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "config/chip_settings.h"
#include "image/hex_parser.h"
#include "image/image_buffer.h"
#include "image/program_load.h"

namespace {

constexpr int image_size = 128 * 1024;

// Starts the program and waits up to 60 s for it; a timeout, a crash or a nonzero exit status all
// count as failure.
bool run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Fills image_size bytes from a linear congruential generator, keeping bits 16 to 23 of each
// state, writes them to data.bin and has objcopy turn that binary into Intel HEX with every
// address moved up by 0x08000000.
bool make_hex(const QString &dir, const QString &hex)
{
    QByteArray data(image_size, Qt::Uninitialized);
    unsigned x = 12345;
    for (char &c : data) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    QFile bin(dir + QStringLiteral("/data.bin"));
    if (!bin.open(QIODevice::WriteOnly) || bin.write(data) != data.size())
        return false;
    // Closing flushes the bytes to disk before objcopy reads the file.
    bin.close();
    return run(QStringLiteral("objcopy"), {QStringLiteral("-I"), QStringLiteral("binary"), QStringLiteral("-O"),
                                           QStringLiteral("ihex"), QStringLiteral("--change-addresses"),
                                           QStringLiteral("0x08000000"), bin.fileName(), hex});
}

// Median and best of rounds timings of f, in milliseconds.
struct Timing {
    double median;
    double best;
};

// A failing round abandons the whole series and returns -1 for both figures, which main tests
// through best. After sorting, the median is the element at size/2: with 30 rounds that is index
// 15, the upper of the two middle values.
Timing time_rounds(int rounds, const std::function<bool()> &f)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!f())
            return {-1, -1};
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString hex = !args.isEmpty() ? args.at(0) : dir.filePath(QStringLiteral("image.hex"));
    // A count that is not a number gives toInt 0, and max raises it to 1, so time_rounds always
    // has at least one timing to sort.
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 30;
    // The HEX file is generated only when no file argument was given.
    if (args.isEmpty() && !make_hex(dir.path(), hex)) {
        out << "could not make the HEX file with objcopy\n";
        return 1;
    }

    // The vector owns the image memory; record only points into it, so the vector must outlive
    // every load and the comparison below.
    std::vector<unsigned char> bytes(IMAGE_DATA_SIZE);
    ImageBuffer record;
    record.data = bytes.data();
    ChipSettings chip;
    chip.chip_type = 7; // a 128 KiB flash chip, with the MODBUS check number too
    chip.code_size = image_size;
    chip.Crcsign = true;

    QFile file(hex);
    if (!file.open(QIODevice::ReadOnly)) {
        out << "cannot open " << hex << '\n';
        return 1;
    }
    // The text is read once here so that the parse_hex_text rounds time parsing alone, without the
    // file read.
    const QByteArray text = file.readAll();
    file.close();

    // The return value of load_program_file is not used; a round counts as successful when
    // image_usable accepts the resulting record.
    const Timing load = time_rounds(rounds, [&] {
        load_program_file(hex, QStringLiteral("hex"), record, chip, true);
        return image_usable(record);
    });
    const Timing parse = time_rounds(rounds, [&] {
        return parse_hex_text(text.constData(), std::size_t(text.size()), record, chip.chip_type, chip.code_size);
    });
    const QString bin = dir.filePath(QStringLiteral("objcopy.bin"));
    const Timing objcopy = time_rounds(rounds, [&] {
        return run(QStringLiteral("objcopy"), {QStringLiteral("-I"), QStringLiteral("ihex"), QStringLiteral("-O"),
                                               QStringLiteral("binary"), hex, bin});
    });
    // Timing objcopy with only --version gives the cost of starting the process, to set beside the
    // full conversion time.
    const Timing start_only =
        time_rounds(rounds, [&] { return run(QStringLiteral("objcopy"), {QStringLiteral("--version")}); });
    if (load.best < 0 || parse.best < 0 || objcopy.best < 0) {
        out << "a round failed (state " << record.state << ")\n";
        return 1;
    }

    // A final load leaves record and bytes in a known state after all the timed rounds, ready for
    // the comparison.
    load_program_file(hex, QStringLiteral("hex"), record, chip, true);
    QFile converted(bin);
    const bool opened = converted.open(QIODevice::ReadOnly);
    const QByteArray expected = opened ? converted.readAll() : QByteArray();
    // objcopy's binary begins at the lowest loaded address, so it is compared with the image from
    // record.start_address; the lengths must match too, and an unopened file gives an empty array
    // that matches only a zero length.
    const bool same = std::equal(expected.begin(), expected.end(), bytes.begin() + record.start_address,
                                 [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }) &&
                      uint(expected.size()) == record.length;

    out << "file: " << hex << " (" << text.size() << " bytes of text, " << record.length << " bytes of image)\n";
    out << "rounds: " << rounds << "; times in ms, median / best\n";
    const auto line = [&](const char *what, const Timing &t) {
        out << QString::asprintf("  %-52s %8.3f / %8.3f\n", what, t.median, t.best);
    };
    line("load_program_file (read, parse, used area, CRCs)", load);
    line("parse_hex_text alone (text already in memory)", parse);
    line("objcopy -I ihex -O binary (whole process)", objcopy);
    line("objcopy --version (process start only)", start_only);
    out << "image equal to objcopy's: " << (same ? "yes" : "NO") << '\n';
    // The exit status is 0 only when the loaded image equals objcopy's output.
    return same ? 0 : 1;
}
