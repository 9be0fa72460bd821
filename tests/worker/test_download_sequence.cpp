// The worker's download and verification against the emulated programmer, for a chip of
// each memory layout: the programmer ends up holding the program, and every channel's
// verification finds it whole.
#include <QTemporaryDir>
#include <QtTest>

#include "config/chip_settings.h"
#include "config/program_files.h"
#include "config/report_colours.h"
#include "image/image_buffer.h"
#include "options/download_record.h"
#include "options/flash_options.h"
#include "options/offline_buffers.h"
#include "options/otp_options.h"
#include "options/record_bytes.h"
#include "options/record_options.h"
#include "options/voice_store.h"
#include "support/message_capture.h"
#include "support/test_home.h"
#include "worker/thread_main.h"

#include "../image/hex_records.h"
#include "../link/sim_fixture.h"

namespace {

// size bytes from address 0 that no two offsets share, in 16-byte records.
QByteArray hex_image(int size)
{
    QByteArray text;
    for (int offset = 0; offset < size; offset += 16) {
        // Record addresses carry only 16 bits, so at each 64 KiB boundary an extended linear
        // address record gives the upper half: offset 0x10000 emits base 1, and a 0x20000-byte
        // image emits bases 0 and 1.
        if (offset % 0x10000 == 0)
            text += hex_base(0x04, offset >> 16);
        QByteArray data;
        for (int i = 0; i < 16; ++i)
            data.append(char((offset + i) * 7 + ((offset + i) >> 8)));
        // Only the low 16 bits go in the record, as the preceding base record supplies the rest.
        text += hex_record(offset & 0xFFFF, 0x00, data);
    }
    return text + hex_eof();
}

} // namespace

class TestDownloadSequence : public QObject {
    Q_OBJECT
private slots:
    // The voice store is allocated once, before any row makes its worker.
    void initTestCase() { allocate_voice_store(); }

    void download_then_verify_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("size");
        // 0x20000 bytes cross the 64 KiB boundary, so this row's file needs a second base record.
        QTest::newRow("byte-wide flash, banked") << "ZKD-4003" << 0x20000;
        QTest::newRow("word-wide flash") << "ZKA-1002" << 0x8000;
        QTest::newRow("byte-wide flash with user data size 1024") << "ZKD-4001" << 0x4000;
        QTest::newRow("OTP byte-wide") << "ZKO-0810" << 0x1000;
        QTest::newRow("OTP word-wide") << "ZKO-1620" << 0x2000;
    }
    void download_then_verify()
    {
        QFETCH(QString, chip);
        QFETCH(int, size);
        // Chip settings and texts come from the catalogue beside the test executable.
        ProgramFiles files(QCoreApplication::applicationDirPath());
        files.use_english(true);
        ChipSettings settings;
        QVERIFY(files.load_chip(chip, settings));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program.hex"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The inner scope closes the file before the worker reads it by path.
            file.write(hex_image(size));
        }
        SimD2xx *sim = install_sim();
        thread_main worker;
        worker.slot_set_language(files.texts(), QString(), QString(), true);
        worker.slot_set_chip(settings);
        MessageCapture capture(&worker);
        // The file kind passed matches the family's program file: hex or ihex.
        worker.slot_local_files(path, settings.family().program_file == ProgramFile::hex ? "hex" : "ihex");
        QVERIFY2(image_usable(main_image), qPrintable(capture.texts().join('|')));

        OfflineBuffers buffers;
        buffers.allocate();
        unsigned char *record = buffers.flash_array.data();
        // Head, chip options with defaults, then completion build the record as the window would
        // hand it over.
        fill_record_head(record, settings, main_image);
        encode_chip_options(record, settings, FlashOptions(), OtpOptions(), 0);
        complete_record_in_window(record, settings, main_image, false, false);
        // Cleared so the log holds only the download and its verification.
        capture.lines.clear();
        worker.slot_write_to_writor(record, buffers.user_data.data(), buffers.system_data.data(), false);

        const QString log = capture.texts().join('\n');
        QCOMPARE(worker.last_request_outcome(), RequestOutcome::succeeded);
        QVERIFY2(capture.count_in(report_colour(ReportKind::error)) == 0, qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Download successdul")), qPrintable(log));
        // Each of the four channels must report its verification without a difference.
        for (int channel = 1; channel <= 4; ++channel)
            QVERIFY2(log.contains(worker.text(QStringLiteral("DATA_ERROR/chip%1_error_no").arg(channel))),
                     qPrintable(log));
        const SimStoredProject &stored = sim->device(0)->state().project;
        QVERIFY(stored.has_program());
        // The programmer must keep the whole RECORD_SIZE record byte for byte, including what the
        // worker wrote into it.
        QCOMPARE(stored.record, QByteArray(reinterpret_cast<const char *>(record), int(RECORD_SIZE)));
    }
};

OMBREL_TEST_MAIN(TestDownloadSequence)
#include "test_download_sequence.moc"
