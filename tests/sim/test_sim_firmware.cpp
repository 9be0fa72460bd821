// The emulated programmer's side of the firmware update and of the maintenance commands,
// fed with host streams built from the protocol (sim_firmware_streams.h): what it takes in
// both header sizes and both modes, what it refuses, what it reports afterwards and keeps
// in its storage file; clearing, the hardware version and the custom-data read-back.
#include <QtTest>

#include "sim/sim_storage_file.h"
#include "sim_firmware_streams.h"
#include "sim_wire.h"
#include "support/test_home.h"

#include "../worker/project_record.h"

namespace {

// The one-byte reply the programmer gives when it accepts a command. The clear and read-back
// scripts expect it, and refusals in this file come back as 0x55 or 0x36 instead.
const QByteArray ack(1, char(0x88));

// Spells wire bytes compactly: "000335" becomes the three bytes 00 03 35.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A fill that does not repeat, so a byte stored or sent in the wrong place shows up. With n = 3
// and seed = 1 it gives 1, 14, 27. The i >> 8 term adds one more for each 256 bytes, so each
// 256-byte run differs from the one before. Different seeds keep the family and main images apart.
QByteArray pattern(int n, int seed)
{
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char(i * 13 + seed + (i >> 8));
    return out;
}

// The opening exchange, with a counters reply of ten zero bytes: four zero counters and a zero
// check value, in the layout counters_reply builds in the project tests.
WireScript connection()
{
    return connect_and_counters(QByteArray(10, '\0'));
}

// The 16-byte status record after the query's acknowledgement.
QByteArray status_of(Wire &wire, uint8_t query)
{
    wire.send(QByteArray(1, char(query)));
    // The acknowledgement and the record are read as one 17-byte reply. Callers index status bytes
    // up to 15, so they rely on all 17 bytes arriving.
    const QByteArray reply = wire.read(17);
    return reply.mid(1);
}

// An update with a family image of 0x300 bytes placed at 0x100 and a main image of 0x800 bytes.
// The header size and family byte stay as HostFirmware leaves them unless a test sets them.
HostFirmware flash_update()
{
    HostFirmware f;
    f.family = pattern(0x300, 1);
    f.start = 0x100;
    f.main = pattern(0x800, 2);
    return f;
}

// Returns the first exchange with that step name, or -1. A step name that repeats is found only at
// its first use.
int index_of(const WireScript &script, const QString &step)
{
    for (int i = 0; i < script.size(); ++i)
        if (script[i].step == step)
            return i;
    return -1;
}

// Each value spoils one part of the update stream. The data rows pair it with the step where the
// programmer's reply first differs, and with whether the family image was already loaded by then.
enum Damage {
    first_crc,
    closing_crc,
    family_beyond_buffer,
    family_bit_count,
    family_byte_more,
    unknown_family,
    main_address,
    main_count_check,
    main_no_words,
    main_frame_check,
};

} // namespace

// The temporary folder holds the storage files of the tests that set config.storage. Each such
// test removes its file first, so an earlier row's file is never loaded.
class TestSimFirmware : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Both modes and both header sizes; afterwards the status record names the family
    // firmware loaded and, after a main firmware, the version it left.
    void update_is_taken_data()
    {
        // version is the programmer's firmware before the update, and it selects the header size.
        // family_byte goes into the update. with_main says whether a main image follows.
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("family_byte");
        QTest::addColumn<bool>("with_main");
        QTest::newRow("firmware 3: 300-byte header, OTP family, main firmware") << 3 << 1 << true;
        QTest::newRow("firmware 412: 512-byte header, flash family, main firmware") << 412 << 2 << true;
        QTest::newRow("file loading: the family firmware alone") << 412 << 1 << false;
    }
    void update_is_taken()
    {
        QFETCH(int, version);
        QFETCH(int, family_byte);
        QFETCH(bool, with_main);
        SimConfig config;
        config.status.firmware_version = uint16_t(version);
        // The starting kind is the other of 1 and 2, so the later check of status byte 15 can pass
        // only if the update changed it.
        config.status.firmware_kind = 3 - family_byte;
        // This is what a finished main image leaves in status bytes 8 and 9. Without a main image,
        // those bytes keep the starting version.
        config.status.updated_firmware_version = 415;
        Wire wire(config);
        HostFirmware f = flash_update();
        // Firmware 3 takes the 300-byte header and 412 takes the 512-byte one.
        f.header_size = version <= 3 ? 300 : 512;
        f.family_byte = uint8_t(family_byte);
        // With no main image, the stream carries the family image alone: the "file loading" row.
        if (!with_main)
            f.main.clear();
        // -1 means every expected reply matched.
        QCOMPARE(wire.run(connection() + firmware_update(f)), -1);

        const SimDeviceState &state = wire.device().state();
        QCOMPARE(state.family_firmware, f.family);
        QCOMPARE(state.main_firmware, f.main);
        const QByteArray status = status_of(wire, 0x93);
        QCOMPARE(int(uint8_t(status[15])), family_byte);
        // The version is read big-endian: with a main image, bytes 01 9f give 415.
        QCOMPARE(int(uint8_t(status[8]) << 8 | uint8_t(status[9])), with_main ? 415 : version);
        // A firmware update does not create a project.
        QVERIFY(!state.project.has_program());
    }

    // A main firmware of an odd word count ends with a frame cut after three bytes; the
    // programmer takes exactly the byte total and then the end byte.
    void odd_word_count_ends_with_a_cut_frame()
    {
        Wire wire;
        HostFirmware f = flash_update();
        // Eight bytes make four words. The script's last two exchanges are then rewritten by hand.
        f.main = pattern(8, 3);
        WireScript script = firmware_update(f);
        const int last = script.size() - 1;
        // The word-count exchange is replaced with this one.
        script[last - 1].host = hex("000335");
        // Six pattern bytes plus ffff padding, framed with main_frames_of's cut argument of 3, and
        // then a closing ff.
        script[last].host = main_frames_of(pattern(6, 3) + hex("ffff"), 3) + hex("ff");
        // The frames and the end byte total 9 bytes. The programmer must stop reading exactly
        // there.
        QCOMPARE(script[last].host.size(), 9);
        QCOMPARE(wire.run(connection() + script), -1);
        // Only the first four pattern bytes end up stored as main firmware, though six went into
        // the frames.
        QCOMPARE(wire.device().state().main_firmware, pattern(4, 3));
    }

    void damaged_update_is_refused_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("family_loaded");
        QTest::newRow("first header CRC") << int(first_crc) << "firmware_header" << hex("55") << false;
        QTest::newRow("closing header CRC") << int(closing_crc) << "firmware_header" << hex("55") << false;
        QTest::newRow("family beyond the buffer") << int(family_beyond_buffer) << "firmware_header" << hex("55") << false;
        QTest::newRow("family bit count") << int(family_bit_count) << "family_end" << hex("55") << false;
        QTest::newRow("one family byte more") << int(family_byte_more) << "family_end" << hex("55") << false;
        QTest::newRow("no family firmware byte") << int(unknown_family) << "switch_over" << hex("55") << false;
        QTest::newRow("main address frame") << int(main_address) << "main_address" << hex("55") << true;
        QTest::newRow("word count check") << int(main_count_check) << "main_word_count" << hex("55") << true;
        QTest::newRow("no words") << int(main_no_words) << "main_word_count" << hex("55") << true;
        QTest::newRow("running check of a frame") << int(main_frame_check) << "main_end" << hex("55") << true;
    }
    void damaged_update_is_refused()
    {
        QFETCH(int, damage);
        QFETCH(QString, step);
        QFETCH(QByteArray, reply);
        QFETCH(bool, family_loaded);
        HostFirmware f = flash_update();
        // Moves the family start so its 0x300 bytes end at 0x20000 − 0x2FF + 0x300 = 0x20001, one
        // byte past the buffer. The header stays otherwise intact.
        if (Damage(damage) == family_beyond_buffer)
            f.start = 0x20000 - 0x2FF;
        WireScript script = firmware_update(f);
        // These indices are taken before any damage. The only insertion happens inside the
        // family_end exchange itself, so they stay valid.
        const int header = index_of(script, "firmware_header");
        const int family_end = index_of(script, "family_end");
        switch (Damage(damage)) {
        case first_crc:
            // Offsets are written as the header byte minus 9, because this exchange's bytes begin
            // at header byte 9. Flipping bit 0 of header byte 12 spoils the first check.
            script[header].host[12 - 9] = char(script[header].host[12 - 9] ^ 1);
            break;
        case closing_crc:
            // Header byte 511, the last one that the closing check covers.
            script[header].host[511 - 9] = char(script[header].host[511 - 9] ^ 1);
            break;
        case family_beyond_buffer:
            break;
        case family_bit_count:
            script[family_end].host[1] = char(script[family_end].host[1] ^ 1);
            break;
        case family_byte_more:
            // Two extra zero bytes go ahead of the end exchange, so the programmer receives more
            // family data than the header announced.
            script[family_end].host.insert(0, hex("0000"));
            break;
        case unknown_family:
            // 03 names no family firmware the programmer knows, so it refuses at the switch-over.
            script[index_of(script, "switch_over")].host = hex("03");
            break;
        case main_address:
            script[index_of(script, "main_address")].host = hex("000037");
            break;
        case main_count_check:
            // Flips bit 0 of byte 2 of the word-count exchange, leaving its count bytes as they
            // were.
            script[index_of(script, "main_word_count")].host[2] = char(script[index_of(script, "main_word_count")].host[2] ^ 1);
            break;
        case main_no_words:
            script[index_of(script, "main_word_count")].host = hex("000036");
            break;
        case main_frame_check:
            // Flips one bit in byte 9 of the final main-data exchange, which only the running
            // check over the frames can catch.
            script.last().host[9] = char(script.last().host[9] ^ 0x10);
            break;
        }
        Wire wire;
        QByteArray came;
        // came receives the reply that was read at the first mismatch.
        const int differs = wire.run(connection() + script, &came);
        QVERIFY(differs >= 0);
        // run counted the connection exchanges too, so its index is looked up in the same prefixed
        // script.
        QCOMPARE((connection() + script)[differs].step, step);
        QCOMPARE(came.toHex(), reply.toHex());
        const SimDeviceState &state = wire.device().state();
        // The family image counts as loaded only in the rows whose damage comes after the
        // switch-over.
        QCOMPARE(state.loaded_family != 0, family_loaded);
        // In every row no main image completes, so no updated version is recorded.
        QCOMPARE(state.updated_firmware_version, uint16_t(0));
    }

    // Told to fail at the switch-over, the programmer keeps its family firmware and takes
    // no main firmware; 0x44 is no command without a switch-over.
    void failed_switch_over_changes_nothing()
    {
        SimConfig config;
        // A byte fault at the step named switch_over: the reply there becomes 0x00 instead of the
        // expected one.
        config.fault = {SimFaultKind::byte, 0, QStringLiteral("switch_over"), 0x00, 0, 0};
        Wire wire(config);
        const WireScript script = connection() + firmware_update(flash_update());
        // The first differing reply is the faulted switch-over.
        QCOMPARE(script[wire.run(script)].step, QStringLiteral("switch_over"));
        QCOMPARE(wire.device().state().loaded_family, uint8_t(0));
        // Without a successful switch-over, 0x44 gets no reply at all, so the read times out
        // empty.
        wire.send(hex("44"));
        QCOMPARE(wire.read(1), QByteArray());
    }

    // A project's record goes to the download whatever the programmer's firmware: its chip
    // name tells it from a firmware header of either size.
    void download_to_an_old_programmer_is_a_download()
    {
        SimConfig config;
        // Firmware 3 is a programmer that would take 300-byte firmware headers.
        config.status.firmware_version = 3;
        Wire wire(config);
        HostProject p;
        p.program = pattern(100, 4);
        const QByteArray record = host_record(p);
        QCOMPARE(wire.run(connection() + download(p, record)), -1);
        // The record is stored byte for byte as it was sent.
        QCOMPARE(wire.project().record, record);
    }

    void clear_drops_the_project_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("cleared");
        // The clear command 06 takes effect only when 02 confirms it. Any other second byte gets
        // no answer, and the project stays.
        QTest::newRow("6 then 2") << hex("02") << true;
        QTest::newRow("6 then another byte: no answer") << hex("07") << false;
    }
    void clear_drops_the_project()
    {
        QFETCH(QByteArray, second);
        QFETCH(bool, cleared);
        SimConfig config;
        config.storage = dir.filePath(QStringLiteral("clear.bin"));
        // Removing the file ensures the first emulator starts empty, not with another row's
        // project.
        QFile::remove(config.storage);
        HostProject p;
        p.program = pattern(64, 5);
        const QByteArray record = host_record(p);
        {
            Wire wire(config);
            QCOMPARE(wire.run(connection() + download(p, record)), -1);
            // The second exchange expects either the acknowledgement or nothing. An empty expected
            // reply makes run read nothing at that step.
            const WireScript clear = {{hex("06"), ack, "clear"}, {second, cleared ? ack : QByteArray(), "clear_confirm"}};
            QCOMPARE(wire.run(clear), -1);
        }
        Wire again(config);
        // Only the file carries the project to the new emulator, so its program is present exactly
        // when the clear was not confirmed.
        QCOMPARE(again.project().has_program(), !cleared);
    }

    void hardware_version_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("kept");
        // The two bytes are big-endian: 0x0191 is 401 and 0x270F is 9999, the top value accepted.
        // 0x2710 is 10000 and is answered with 0x36, leaving 109 as the kept value. ffff is stored
        // as it is.
        QTest::newRow("4.1") << hex("0191") << hex("88") << 401;
        QTest::newRow("cleared") << hex("ffff") << hex("88") << 0xFFFF;
        QTest::newRow("99.99") << hex("270f") << hex("88") << 9999;
        QTest::newRow("three major digits refused") << hex("2710") << hex("36") << 109;
    }
    void hardware_version()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, reply);
        QFETCH(int, kept);
        SimConfig config;
        config.storage = dir.filePath(QStringLiteral("version.bin"));
        QFile::remove(config.storage);
        {
            Wire wire(config);
            // Command 0e followed directly by the two version bytes.
            QCOMPARE(wire.run({{hex("0e") + version, reply, "hw_version"}}), -1);
        }
        Wire again(config);
        const QByteArray status = status_of(again, 0x93);
        // The hardware version is status bytes 12 and 13, read after a fresh emulator loads the
        // file.
        QCOMPARE(int(uint8_t(status[12]) << 8 | uint8_t(status[13])), kept);
    }

    // The read-back of both kinds, from the record as the burns left its custom data.
    void custom_data_reply_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("length"); // record byte 29
        QTest::addColumn<int>("count");  // the reply's count
        QTest::newRow("OTP, 3 bytes") << 1 << 3 << 3;
        QTest::newRow("series 5, two words") << 5 << 8 << 2;
        QTest::newRow("series 6, a six-byte entry") << 6 << 6 << 1;
        QTest::newRow("series 7, two words as six-byte values") << 7 << 8 << 2;
        QTest::newRow("series 5, more than a channel holds") << 5 << 40 << 10;
    }
    void custom_data_reply()
    {
        QFETCH(int, series);
        QFETCH(int, length);
        QFETCH(int, count);
        HostProject p;
        p.series = series;
        p.program = pattern(32, 6);
        p.data_options = 0x20;
        p.step = 3;
        p.custom_words = pattern(128, 7);
        QByteArray record = host_record(p);
        // Record bytes 25 to 29 are set directly, with byte 29 taking the row's length.
        record[25] = char(0x84);
        record[26] = '\0';
        record[27] = char(0x01);
        record[28] = char(0x20);
        record[29] = char(length);
        // The check value is recomputed with XMODEM over the first 510 bytes and stored big-endian
        // in bytes 510 and 511, so the edited record is still accepted.
        record.replace(510, 2, QByteArray(2, '\0'));
        const uint16_t crc = xmodem(record.left(510));
        record[510] = char(crc >> 8);
        record[511] = char(crc);
        SimConfig config;
        // The burns are applied when the second emulator starts from the stored file.
        config.burns = 2;
        config.storage = dir.filePath(QStringLiteral("custom.bin"));
        QFile::remove(config.storage);
        {
            Wire wire(config);
            QCOMPARE(wire.run(connection() + download(p, record)), -1);
        }
        Wire wire(config); // powers up with two burns per channel
        QByteArray custom = p.custom_words;
        // Each channel's custom block is 32 bytes, starting with a big-endian word. Each burn adds
        // the step, so two burns of step 3 add 6: 0x01020304 becomes 0x0102030A.
        for (int k = 0; k < 4; ++k) {
            const int at = 32 * k;
            uint32_t word = uint32_t(uint8_t(custom[at])) << 24 | uint8_t(custom[at + 1]) << 16 |
                            uint8_t(custom[at + 2]) << 8 | uint8_t(custom[at + 3]);
            word += 2 * 3;
            for (int i = 0; i < 4; ++i)
                custom[at + i] = char(word >> (24 - 8 * i));
        }
        // Every reply begins with the 11 record bytes from offset 208.
        QByteArray expected = record.mid(208, 11);
        // OTP reply: record bytes 27 to 29, then the low byte of each of the 8 words in the 4
        // channels. That is 11 + 3 + 32 = 46 bytes.
        if (series == 1) {
            expected += record.mid(27, 3);
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 8; ++i)
                    expected.append(custom[32 * k + 4 * i + 3]);
        } else {
            // Other series: record bytes 25 to 28 and the count put the count at index 15. The
            // whole reply is padded to 192 bytes.
            expected += record.mid(25, 4) + char(count);
            expected.append(QByteArray(192 - expected.size(), '\0'));
            for (int k = 0; k < 4; ++k) {
                const QByteArray words = custom.mid(32 * k, 32);
                // Each channel's values go at 16 + 48·k. Series 6 sends six-byte entries: word
                // bytes 6 and 7 first, then bytes 0 to 3.
                const QByteArray values = series == 6 ? words.mid(6, 2) + words.left(4) : words;
                expected.replace(16 + 48 * k, values.size(), values);
            }
        }
        // Command 0b is acknowledged, then a kind byte (1 for OTP, 2 otherwise), then the data,
        // all read as one reply stream.
        const WireScript read = {{hex("0b"), ack, "custom_read_status"},
                                 {QByteArray(), QByteArray(1, char(series == 1 ? 1 : 2)), "custom_read_kind"},
                                 {QByteArray(), expected, "custom_read_data"}};
        QCOMPARE(wire.run(read), -1);
    }

    // A project whose options leave custom data off has none to report, whatever its
    // length byte holds (an OTP record's is 0xFF then).
    void custom_data_off_counts_nothing_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("length"); // record byte 29
        QTest::addColumn<int>("size");   // of the reply after the kind
        QTest::addColumn<int>("count_at");
        QTest::newRow("OTP") << 1 << 0xFF << 46 << 13;
        QTest::newRow("series 6, six-byte entry") << 6 << 6 << 192 << 15;
    }
    void custom_data_off_counts_nothing()
    {
        QFETCH(int, series);
        QFETCH(int, length);
        QFETCH(int, size);
        QFETCH(int, count_at);
        Wire wire;
        // project_record builds the record with the row's series and length byte.
        QByteArray record = project_record(series, length, 0x84000010);
        // With record byte 22 cleared, the options leave custom data off.
        record[22] = '\0';
        // The program is stored straight into the device state, without a download.
        wire.device().state().project.store_program(record, QByteArray(), hex("0102"), QByteArray());
        wire.send(hex("0b"));
        // The acknowledgement, the kind byte and the row's reply size.
        const QByteArray reply = wire.read(2 + size);
        QCOMPARE(reply.left(2).toHex(), (ack + char(series == 1 ? 1 : 2)).toHex());
        // The data starts with the record's bytes from offset 208, which project_record fills with
        // this text.
        QCOMPARE(reply.mid(2, 8), QByteArray("ZKX-9999"));
        // The count sits at reply index 13 for OTP (record byte 29, the length) and 15 otherwise.
        // It reads 0 even when the length byte holds 0xFF.
        QCOMPARE(int(uint8_t(reply[2 + count_at])), 0);
    }

    void empty_programmer_refuses_the_custom_data()
    {
        Wire wire;
        // With no project stored, 0b is refused with 0x55.
        QCOMPARE(wire.run({{hex("0b"), hex("55"), "custom_read_status"}}), -1);
        // The refusal leaves the programmer ready to connect.
        QCOMPARE(wire.run(connection()), -1);
    }

    // A second emulator meets the firmware the first one was updated to; a file of the first
    // layout, without firmware fields, still powers up.
    void storage_keeps_the_firmware()
    {
        SimConfig config;
        config.storage = dir.filePath(QStringLiteral("firmware.bin"));
        QFile::remove(config.storage);
        config.status.firmware_version = 3;
        config.status.updated_firmware_version = 420;
        HostFirmware f = flash_update();
        f.header_size = 300;
        f.family_byte = 1;
        {
            Wire wire(config);
            QCOMPARE(wire.run(connection() + firmware_update(f)), -1);
        }
        Wire again(config);
        // Loading the file written by the first emulator reports no problems.
        QCOMPARE(again.problems_, QStringList());
        const QByteArray status = status_of(again, 0x93);
        QCOMPARE(int(uint8_t(status[8]) << 8 | uint8_t(status[9])), 420);
        QCOMPARE(int(uint8_t(status[15])), 1);

        // A storage file in the first layout: the tag, hardware version 0x0123, eight zero bytes,
        // seven empty four-byte blocks, and then an XMODEM check value stored big-endian, 48 bytes
        // in all.
        QByteArray first_layout = QByteArray("OMBRSIM1") + hex("0123") + QByteArray(8, '\0');
        for (int block = 0; block < 7; ++block)
            first_layout += QByteArray(4, '\0');
        const uint16_t crc = xmodem(first_layout);
        first_layout += char(crc >> 8);
        first_layout += char(crc);
        SimStorage storage;
        QString why;
        QVERIFY2(sim_decode_storage(first_layout, &storage, &why), qPrintable(why));
        QCOMPARE(storage.hardware_version, uint16_t(0x0123));
        // The first layout has no firmware fields, so the decoded family stays 0.
        QCOMPARE(storage.loaded_family, uint8_t(0));
    }
};

OMBREL_TEST_MAIN(TestSimFirmware)
#include "test_sim_firmware.moc"
