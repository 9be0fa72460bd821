// Times the buffer view's full dump of a 128 KiB chip: from the view asking for a dump
// until its last piece is in the panes and the view has been painted, with the worker in
// its own thread and queued connections, as the window runs them. Three read-backs: none
// (every programmed unit highlighted, the usual first look), equal to the program, and a
// difference every 64 bytes; each in words (the view's first arrangement) and in bytes.
// Usage: buff_view_bench [rounds]. Without a display it runs on the offscreen platform; its
// settings live in a temporary HOME.
#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/chip_settings.h"
#include "config/program_files.h"
#include "image/form_buff_view.h"
#include "image/image_buffer.h"
#include "worker/meta_types.h"
#include "worker/thread_main.h"

namespace {

constexpr std::uint32_t chip_size = 128 * 1024;

struct Counts {
    int pieces = 0;
    qint64 characters = 0;
    int ends = 0;
};

void wait_for_end(Counts &counts, int ends)
{
    while (counts.ends < ends)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char *argv[])
{
    // The per-user copies of the settings go to a home of its own, not the operator's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qunsetenv(xdg);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    register_meta_types();

    ProgramFiles files(QCoreApplication::applicationDirPath());
    ChipSettings chip;
    if (!files.load_chip(QStringLiteral("ZKD-4003"), chip) || chip.code_size != chip_size) {
        std::fprintf(stderr, "the catalogue beside the program lacks the 128 KiB chip ZKD-4003\n");
        return 1;
    }
    auto *worker = new thread_main(nullptr);
    QThread thread;
    worker->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(worker, [worker, chip] { worker->slot_set_chip(chip); });

    Form_buff_view view(files);
    Counts counts;
    QObject::connect(&view, &Form_buff_view::signal_click_byte_or_word, worker,
                     &thread_main::slot_buff_view_byte_or_word);
    QObject::connect(worker, &thread_main::signal_byte_or_word, &view, &Form_buff_view::slot_byte_or_word);
    QObject::connect(worker, &thread_main::signal_byte_or_word_out, &view, &Form_buff_view::slot_byte_or_word_out);
    QObject::connect(worker, &thread_main::signal_view_buff_progressBar_display, &view,
                     &Form_buff_view::slot_progressBar_display);
    QObject::connect(worker, &thread_main::signal_view_buff_progressBar_valueChanged, &view,
                     &Form_buff_view::slot_progressBar_valueChanged);
    QObject::connect(worker, &thread_main::signal_view_buff_progressBar_hide, &view,
                     &Form_buff_view::slot_progressBar_hide);
    QObject::connect(worker, &thread_main::signal_byte_or_word, &view, [&counts](bool, const QString &text) {
        ++counts.pieces;
        counts.characters += text.size();
    });
    QObject::connect(worker, &thread_main::signal_view_buff_progressBar_hide, &view, [&counts] { ++counts.ends; });

    for (std::uint32_t i = 0; i < chip_size; ++i)
        main_image.data[i] = static_cast<unsigned char>(i * 7 + (i >> 9));
    main_image.length = chip_size;
    main_image.end_address = chip_size - 1;

    const struct {
        const char *name;
        int difference_every; // 0: none read back (blank), 1: equal, n: a byte every n differs
    } cases[] = {{"nothing read back", 0}, {"read back equal", 1}, {"a difference every 64 bytes", 64}};
    std::printf("%-28s %-6s %10s %10s %12s\n", "read-back", "units", "best ms", "pieces", "characters");
    for (const auto &c : cases) {
        if (c.difference_every == 0) {
            std::memset(read_back_image.data, 0xFF, chip_size);
        } else {
            std::memcpy(read_back_image.data, main_image.data, chip_size);
            for (std::uint32_t i = 0; c.difference_every > 1 && i < chip_size; i += std::uint32_t(c.difference_every))
                read_back_image.data[i] ^= 0x01;
        }
        for (const char *units : {"words", "bytes"}) {
            qint64 best = -1;
            Counts seen;
            for (int round = 0; round < rounds; ++round) {
                view.hide();
                counts = Counts();
                QElapsedTimer timer;
                timer.start();
                view.init(chip.chip_type, chip.code_size, Form_buff_view::ImageView::of(main_image), Form_buff_view::ImageView::of(read_back_image));
                view.show();
                int ends = 1;
                if (units[0] == 'b') {
                    wait_for_end(counts, 1);
                    counts = Counts();
                    timer.restart();
                    view.findChild<QRadioButton *>(QStringLiteral("radioButton_byte"))->click();
                }
                wait_for_end(counts, ends);
                view.grab();
                const qint64 ms = timer.elapsed();
                best = best < 0 ? ms : std::min(best, ms);
                seen = counts;
            }
            std::printf("%-28s %-6s %10lld %10d %12lld\n", c.name, units, static_cast<long long>(best), seen.pieces,
                        static_cast<long long>(seen.characters));
        }
    }
    thread.quit();
    thread.wait();
    delete worker;
    return 0;
}
