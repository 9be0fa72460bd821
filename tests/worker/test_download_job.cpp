// The worker's download and verification against the emulator: a fault at every exchange
// of a whole download and of a whole verification ends in exactly one error line with the
// controls given back, and the next download works; the bytes the programmer receives are
// the frame-by-frame stream written from the protocol, for every memory width and for
// voice data on both sides of the split, carried in chunks.
#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <memory>

#include "../link/sim_fixture.h"
#include "../sim/sim_host_streams.h"
#include "config/chip_family.h"
#include "config/chip_settings.h"
#include "config/report_colours.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"
#include "options/flash_options.h"
#include "options/flash_record.h"
#include "options/offline_buffers.h"
#include "options/otp_options.h"
#include "options/record_assembly.h"
#include "options/record_bytes.h"
#include "options/voice_store.h"
#include "support/catalogue_chip.h"
#include "support/message_capture.h"
#include "support/test_home.h"
#include "worker/thread_main.h"

#include "firmware_files.h"

namespace {

QByteArray pattern(int size, unsigned seed)
{
    QByteArray bytes(size, '\0');
    unsigned x = seed;
    for (char &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = char((x >> 16) % 255);
    }
    return bytes;
}

QByteArray host_bytes(const WireScript &script)
{
    QByteArray out;
    for (const WireExchange &e : script)
        out += e.host;
    return out;
}

// A worker on a fresh emulator with a loaded program and the record the window would hand
// it for the chip's default options.
struct Job {
    SimD2xx *sim = nullptr;
    std::unique_ptr<thread_main> worker;
    std::unique_ptr<MessageCapture> capture;
    ChipSettings chip;
    OfflineBuffers buffers;
    QList<bool> controls;
    QList<bool> progress_shown;
    QList<RequestOutcome> outcomes;

    Job(const ChipSettings &settings, const QByteArray &program, const SimConfig &config = SimConfig())
        : chip(settings)
    {
        sim = install_sim(config);
        worker = std::make_unique<thread_main>();
        worker->slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        worker->slot_set_chip(chip);
        capture = std::make_unique<MessageCapture>(worker.get());
        QObject::connect(worker.get(), &thread_main::signal_control_enable, [this](bool on) { controls << on; });
        QObject::connect(worker.get(), &thread_main::signal_progress_bar_flag_notimer,
                         [this](bool on) { progress_shown << on; });
        QObject::connect(worker.get(), &thread_main::signal_request_finished,
                         [this](RequestOutcome outcome) { outcomes << outcome; });
        main_image.state = IMAGE_USABLE;
        main_image.start_address = 0;
        main_image.length = std::uint32_t(program.size());
        main_image.word_count = main_image.length / 2;
        main_image.end_address = main_image.length - 1;
        main_image.file_name = QStringLiteral("job.hex");
        std::memcpy(main_image.data, program.constData(), std::size_t(program.size()));
        compute_image_crcs(main_image, chip.Crcsign);
        buffers.allocate();
    }

    // Voice data as the options dialog's voice button loads it, switched on with burning
    // and verifying; nothing when empty.
    FlashOptions voice_options(const QByteArray &voice)
    {
        FlashOptions flash;
        voice_store.length = 0;
        if (voice.isEmpty())
            return flash;
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("voice.bin")));
        if (!file.open(QIODevice::WriteOnly) || file.write(voice) != voice.size())
            qFatal("cannot write the voice file");
        file.close();
        if (load_voice_file(file.fileName(), voice_store).problem != FileProblem::none)
            qFatal("the voice file did not load");
        flash.voice = flash.voice_burn = flash.voice_verify = true;
        flash.voice_length = voice_store.length;
        encode_voice_block(voice_store.length, voice_store.file_name, voice_store.record_block.data());
        return flash;
    }

    // The record of a download with the chip's default options, as the window makes it.
    void make_record(const FlashOptions &flash = FlashOptions())
    {
        buffers.allocate();
        unsigned char *record = buffers.flash_array.data();
        put_head_and_options(record, chip, main_image, flash, OtpOptions(), 0);
        if (!check_and_complete_record(record, chip, main_image, false, RecordMarks()).isEmpty())
            qFatal("the test's record was refused");
    }

    void download(const QByteArray &voice = QByteArray())
    {
        make_record(voice_options(voice));
        send_record();
    }

    void send_record()
    {
        capture->lines.clear();
        worker->slot_set_operation_mode(OperationMode{false, 0, false});
        worker->slot_write_to_writor(buffers.flash_array.data(), chip.family().otp ? nullptr : buffers.user_data.data(),
                                     chip.family().otp ? nullptr : buffers.system_data.data(), false);
    }

    void verify()
    {
        capture->lines.clear();
        worker->slot_set_operation_mode(OperationMode{true, 0, false});
        worker->slot_check_to_writor();
    }

    // Failure lines: red ones, and those the opening steps of an operation print in black
    // as the protocol has it.
    int errors() const
    {
        static const char *const black_failures[] = {
            "COMMUNICATION_ERROR/sent_vpp_error", "COMMUNICATION_ERROR/sent_start_error",
            "COMMUNICATION_ERROR/sent_address_error", "COMMUNICATION_ERROR/sent_byte_sum_error"};
        int n = capture->count_in(report_colour(ReportKind::error));
        for (const MessageCapture::Line &line : capture->lines)
            for (const char *key : black_failures)
                n += line.colour != report_colour(ReportKind::error) && line.text == worker->text(QLatin1String(key));
        return n;
    }
    // Every channel verified without a difference, and the voice data of a voice project
    // too (its check covers the second channel).
    bool all_verified() const
    {
        for (int k = 1; k <= 4; ++k)
            if (!capture->texts().contains(worker->text(QStringLiteral("DATA_ERROR/chip%1_error_no").arg(k))))
                return false;
        return voice_store.length == 0 ||
               capture->texts().count(worker->text(QStringLiteral("DATA_ERROR/chip2_error_no"))) == 2;
    }
    // The operation gave everything back: controls on, progress bar hidden.
    bool settled() const
    {
        return !controls.isEmpty() && controls.last() && !progress_shown.isEmpty() && !progress_shown.last();
    }
};

} // namespace

class TestDownloadJob : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        allocate_voice_store();
    }

    void fault_at_every_exchange_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("verify_alone");
        QTest::addColumn<int>("kind");
        for (const char *chip : {"ZKC-3001", "ZKO-1620", "ZKD-4004"}) {
            for (bool verify : {false, true}) {
                const QString what = QLatin1String(chip) + (verify ? QStringLiteral(", verification") : QStringLiteral(", download"));
                QTest::newRow(qPrintable(what + QStringLiteral(", silence"))) << chip << verify << int(SimFaultKind::silence);
                QTest::newRow(qPrintable(what + QStringLiteral(", wrong byte"))) << chip << verify << int(SimFaultKind::byte);
                QTest::newRow(qPrintable(what + QStringLiteral(", short"))) << chip << verify << int(SimFaultKind::short_reply);
            }
        }
    }
    // Every reply of a whole download (with the verification of the four channels it runs)
    // or of a whole verification, failed in turn: one red line, the controls and the
    // progress bar given back, the request reported failed; the next download works.
    void fault_at_every_exchange()
    {
        QFETCH(QString, chip);
        QFETCH(bool, verify_alone);
        QFETCH(int, kind);
        const ChipSettings settings = catalogue_chip(chip);
        const QByteArray program = pattern(96, 5);
        // The voice chip downloads and checks voice data of its own as well.
        const QByteArray voice = settings.family().voice ? pattern(80, 3) : QByteArray();

        // The replies of a good run, to know how many there are and which step gives each.
        int64_t before = 0;
        int64_t replies = 0;
        QStringList steps;
        {
            Job good(settings, program);
            good.download(voice);
            QVERIFY(good.all_verified());
            before = verify_alone ? good.sim->device(0)->replies() : 0;
            if (verify_alone)
                good.verify();
            QVERIFY(good.all_verified());
            replies = good.sim->device(0)->replies() - before;
            steps = good.sim->device(0)->reply_steps().mid(int(before));
        }
        QVERIFY(replies > 20);
        for (int64_t k = 1; k <= replies; ++k) {
            SimConfig config;
            config.fault = SimFault{SimFaultKind(kind), int(before + k), QString(), 0x37, 0, 0};
            Job job(settings, program, config);
            if (verify_alone) {
                job.download(voice);
                QVERIFY(job.all_verified());
                job.controls.clear();
                job.progress_shown.clear();
                job.verify();
            } else {
                job.download(voice);
            }
            const QString where = QStringLiteral("reply %1 of %2, %3 error lines, ending: %4")
                                      .arg(k)
                                      .arg(replies)
                                      .arg(job.errors())
                                      .arg(job.capture->texts().mid(job.capture->lines.size() - 3).join(QLatin1Char('|')));
            QVERIFY2(job.settled(), qPrintable(where));
            if (job.outcomes.last() == RequestOutcome::succeeded) {
                // Opening a handle that is already open says hello again, and when that
                // goes wrong it opens afresh: a hello lost on the way is made good.
                QVERIFY2(steps.value(int(k - 1)) == QLatin1String("hello"), qPrintable(where));
                QVERIFY2(job.errors() == 0 && job.all_verified(), qPrintable(where));
            } else {
                QVERIFY2(job.errors() == 1, qPrintable(where));
                // A download that failed is not verified.
                const QStringList texts = job.capture->texts();
                if (!verify_alone && !texts.contains(QStringLiteral("Download successdul")))
                    QVERIFY2(!texts.contains(job.worker->text(QStringLiteral("OPERATION_TIPS/verify_burner"))),
                             qPrintable(where));
                QVERIFY2(job.outcomes.last() == RequestOutcome::failed, qPrintable(where));
            }
            job.download(voice);
            QVERIFY2(job.errors() == 0 && job.all_verified(), qPrintable(where + QStringLiteral(" / next: ") +
                                                                        job.capture->texts().join(QLatin1Char('|'))));
            QVERIFY(job.outcomes.last() == RequestOutcome::succeeded);
        }
    }

    // The temperature-calibration firmware comes from the chip's folder in the firmware
    // folder and reaches the programmer as it takes it: its used area, series 3 with every
    // 4-byte group reversed. Missing, broken or of the other file kind, the download stops
    // before anything is sent, with one red line, and with the file in place the next works.
    void temperature_firmware_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");   // the file's text; empty: no file
        QTest::addColumn<QByteArray>("stored"); // what the programmer keeps; empty: refused
        QTest::addColumn<int>("length");        // record bytes 180-181
        const QByteArray five = hex_record(0, 0x00, QByteArray::fromHex("0102030405")) + hex_eof();
        const QByteArray eight = hex_record(0, 0x00, QByteArray::fromHex("0102030405060708")) + hex_eof();
        // The used area ends with its 4-byte group.
        QTest::newRow("series 5, the used area's whole groups") << "ZKC-3001" << "Temp_demo.hex" << five
                                                                << QByteArray::fromHex("0102030405ffffff") << 8;
        QTest::newRow("series 3, groups of four reversed") << "ZKB-2001" << "Temp_demo.ihex" << eight
                                                           << QByteArray::fromHex("0403020108070605") << 8;
        QTest::newRow("missing") << "ZKC-3001" << "Temp_demo.hex" << QByteArray() << QByteArray() << 0;
        QTest::newRow("broken checksum") << "ZKC-3001" << "Temp_demo.hex"
                                         << hex_record(0, 0x00, QByteArray::fromHex("01020304"), 1) + hex_eof()
                                         << QByteArray() << 0;
        QTest::newRow("no data") << "ZKC-3001" << "Temp_demo.hex" << hex_eof() << QByteArray() << 0;
        QTest::newRow("series 3 looks for .ihex only") << "ZKB-2001" << "Temp_demo.hex" << eight << QByteArray() << 0;
    }
    void temperature_firmware()
    {
        QFETCH(QString, chip);
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, stored);
        QFETCH(int, length);
        const ChipSettings settings = catalogue_chip(chip);
        QTemporaryDir firmware;
        const QString folder = firmware.filePath(chip);
        QVERIFY(QDir().mkpath(folder));
        if (!text.isEmpty())
            QVERIFY(write_file(folder + QLatin1Char('/') + file, text));

        Job job(settings, pattern(96, 5));
        job.worker->set_firmware_dir(firmware.path());
        FlashOptions flash = job.voice_options(QByteArray());
        flash.temp_calibration = true;
        flash.temp_address = 0x1000;
        job.make_record(flash);
        job.send_record();
        const QString log = job.capture->texts().join(QLatin1Char('|'));
        QVERIFY2(job.settled(), qPrintable(log));
        if (stored.isEmpty()) {
            QVERIFY2(job.errors() == 1, qPrintable(log));
            QVERIFY(job.capture->texts().contains(job.worker->text(QStringLiteral("buf_dialog/temp_data_error"))));
            QCOMPARE(job.outcomes.last(), RequestOutcome::failed);
            QCOMPARE(job.sim->device(0)->replies(), int64_t(0));
            // The file in place: the same download goes through.
            const char *name = chip_family(settings.chip_type, settings.chip_name).temp_firmware;
            QVERIFY(write_file(folder + QLatin1Char('/') + QLatin1String(name),
                                hex_record(0, 0x00, QByteArray::fromHex("a1a2a3a4")) + hex_eof()));
            stored = settings.chip_type == 3 ? QByteArray::fromHex("a4a3a2a1") : QByteArray::fromHex("a1a2a3a4");
            length = 4;
            job.make_record(flash);
            job.send_record();
        }
        QVERIFY2(job.errors() == 0 && job.all_verified(), qPrintable(job.capture->texts().join(QLatin1Char('|'))));
        QCOMPARE(job.sim->device(0)->state().project.firmware.toHex(), stored.toHex());
        QCOMPARE(int(get_be16(job.buffers.flash_array.data() + 180)), length);
    }

    // What the programmer receives during a download and its verification is the stream
    // written frame by frame from the protocol, whatever the number of USB calls; the data
    // go in chunks of a few KiB.
    void received_stream_is_the_frame_stream_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("program_size");
        QTest::addColumn<int>("voice_size");
        QTest::newRow("flash, byte-wide") << "ZKC-3001" << 8 << 20000 << 0;
        QTest::newRow("flash, 32-bit words go as bytes") << "ZKC-3001" << 32 << 1000 << 0;
        QTest::newRow("flash, word-wide, no closing byte") << "ZKA-1001" << 16 << 20000 << 0;
        QTest::newRow("flash, word-wide, closing 0x55") << "ZKA-1003" << 16 << 3000 << 0;
        QTest::newRow("OTP, byte-wide") << "ZKO-0810" << 8 << 8192 << 0;
        QTest::newRow("OTP, word-wide") << "ZKO-1620" << 16 << 20000 << 0;
        QTest::newRow("voice data ending at the split") << "ZKD-4004" << 8 << 256 << int(0x3FC00);
        QTest::newRow("voice data one byte beyond the split") << "ZKD-4004" << 8 << 256 << int(0x3FC01);
    }
    void received_stream_is_the_frame_stream()
    {
        QFETCH(QString, chip);
        QFETCH(int, width);
        QFETCH(int, program_size);
        QFETCH(int, voice_size);
        ChipSettings settings = catalogue_chip(chip);
        settings.memory_width = width;
        const QByteArray program = pattern(program_size, 9);
        Job job(settings, program);
        const QByteArray voice = pattern(voice_size, 13);
        job.make_record(job.voice_options(voice));
        job.send_record();
        QCOMPARE(job.errors(), 0);
        QVERIFY(job.all_verified());
        // The worker wrote its own bytes into the record it sent.
        const QByteArray record(reinterpret_cast<const char *>(job.buffers.flash_array.data()), int(RECORD_SIZE));

        HostProject p;
        p.series = settings.chip_type;
        p.options = uint8_t(record[10]);
        p.otp_byte_wide = settings.memory_width != 16;
        p.program = program;
        QByteArray expected = host_bytes(connect_and_counters(QByteArray())) + host_bytes(download(p, record));
        for (int channel = 0; channel < 4; ++channel) {
            QByteArray reading = host_bytes(verification(p, record, channel, QByteArray(), QByteArray()));
            if (width == 32) {
                // Neither 8 nor 16 bits wide: the byte length fills all four byte-sum bytes.
                const QByteArray sum = record.mid(5, 4);
                int ones_in_sum = 0;
                for (char c : sum)
                    ones_in_sum += ones(uint8_t(c));
                reading.replace(9, 5, sum + char(ones_in_sum));
            }
            expected += QByteArray::fromHex("e00004") + reading;
        }
        if (voice_size) {
            QByteArray header = voice_header(record, voice);
            header.replace(219, 52, QByteArray("voice.bin").leftJustified(52, '\0'));
            header[279] = char(0x0A);
            const uint16_t seal = xmodem(header.left(510));
            header[510] = char(seal >> 8);
            header[511] = char(seal);
            expected += host_bytes(connect_and_counters(QByteArray())) + host_bytes(voice_download(header, voice));
            expected += QByteArray::fromHex("e00004") + host_bytes(stored_data_check(header, 1, QByteArray(), QByteArray()));
        }
        const QByteArray received = job.sim->device(0)->received();
        if (received != expected) {
            int at = 0;
            while (at < received.size() && at < expected.size() && received[at] == expected[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("streams part at byte %1 of %2 (expected %3): received %4, expected %5")
                                 .arg(at)
                                 .arg(received.size())
                                 .arg(expected.size())
                                 .arg(QString::fromLatin1(received.mid(at, 12).toHex(' ')),
                                      QString::fromLatin1(expected.mid(at, 12).toHex(' ')))));
        }
        // Bulk data in chunks: nowhere near one call per frame.
        int64_t largest = 0;
        for (const SimCall &call : job.sim->calls())
            if (call.kind == SimCall::write)
                largest = std::max<int64_t>(largest, call.moved);
        const int64_t data = (width == 16 ? 3 * program_size / 2 : 2 * program_size) + 2 * voice_size;
        QVERIFY2(largest >= std::min<int64_t>(data / 9, 2048), qPrintable(QString::number(largest)));
        QVERIFY2(job.sim->counters().writes < 100 + data / 1024, qPrintable(QString::number(job.sim->counters().writes)));
    }
};

OMBREL_TEST_MAIN(TestDownloadJob)
#include "test_download_job.moc"
