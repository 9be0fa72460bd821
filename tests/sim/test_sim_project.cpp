// The emulated programmer's project: the download and its voice step, the verification and
// the stored-data check, fed with host streams built from the protocol (sim_host_streams.h);
// what it stores, what it refuses, its storage file, simulated burns, corrupt read-backs,
// faults at its steps, and its speed with bulk data.
#include <QElapsedTimer>
#include <QtTest>

#include "platform/d2xx.h"
#include "sim/sim_d2xx.h"
#include "sim/sim_storage_file.h"
#include "sim_host_streams.h"
#include "support/test_home.h"

namespace {

// Wire splits every transfer into calls of at most 4096 bytes. 128 KiB takes 32 calls each way,
// which bulk_transfer_is_fast bounds below 100.
constexpr int chunk = 4096;
// Voice data longer than this needs the 0x37 tail command. The voice area is 0x40000 bytes, so the
// tail covers 0x400 bytes, sent as 2048 host bytes.
constexpr int VOICE_SPLIT = 0x3FC00;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray pattern(int n, int seed)
{
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char(i * 7 + seed + (i >> 8));
    return out;
}

// A programmer behind its bridge at index 0, driven as the host drives it: bulk data in
// chunks of a few KiB per call.
class Wire {
public:
    // The simulated backend is installed before FT_Open, so the open and every later call reach
    // the emulator. sim keeps a raw pointer taken before ownership moves to set_d2xx_backend.
    // Problems met while loading the storage file stay in problems_ for the tests.
    explicit Wire(const SimConfig &config = SimConfig())
    {
        QStringList problems;
        std::unique_ptr<SimD2xx> backend = make_sim_backend(config, &problems);
        problems_ = problems;
        sim = backend.get();
        set_d2xx_backend(std::move(backend));
        FT_Open(0, &h);
        FT_SetTimeouts(h, 1000, 1000);
    }
    ~Wire() { FT_Close(h); }

    ProgrammerSim &device() { return *sim->device(0); }
    const SimStoredProject &project() { return device().state().project; }

    void send(const QByteArray &bytes)
    {
        // Each chunk is written in its own call. The written count is not checked.
        for (int at = 0; at < bytes.size(); at += chunk) {
            const QByteArray part = bytes.mid(at, chunk);
            DWORD n = 0;
            FT_Write(h, const_cast<char *>(part.constData()), DWORD(part.size()), &n);
        }
    }
    // Reads in calls of at most 4096 bytes: 10000 bytes take 4096, 4096 and 1808. A short call
    // means nothing more came within the time-out, so the result can be shorter than want.
    QByteArray read(int want)
    {
        QByteArray in;
        while (in.size() < want) {
            QByteArray part(std::min(chunk, want - in.size()), '\0');
            DWORD got = 0;
            FT_Read(h, part.data(), DWORD(part.size()), &got);
            in += part.left(int(got));
            if (int(got) < part.size())
                break;
        }
        return in;
    }
    // The index of the first exchange whose reply differs, -1 when all agree; came: what
    // that reply was.
    int run(const WireScript &script, QByteArray *came = nullptr)
    {
        // Each reply is read at exactly its expected size. An expected empty reply reads nothing,
        // so silence there always matches, and surplus bytes are left for the next exchange.
        for (int i = 0; i < script.size(); ++i) {
            send(script[i].host);
            const QByteArray reply = read(script[i].reply.size());
            if (reply != script[i].reply) {
                if (came)
                    *came = reply;
                return i;
            }
        }
        return -1;
    }

    QStringList problems_;
    SimD2xx *sim = nullptr;
    FT_HANDLE h = nullptr;
};

// Four big-endian copies of the counter, then the check value. Counter 7 with check value 0xBEEF
// gives 00 07 00 07 00 07 00 07 BE EF.
QByteArray counters_reply(uint16_t counter, uint16_t crc)
{
    QByteArray r;
    for (int k = 0; k < 4; ++k)
        r += char(counter >> 8) + QByteArray(1, char(counter));
    return r + char(crc >> 8) + QByteArray(1, char(crc));
}

// All four counters are set to the project's counter, and the 128 record bytes from offset 31 are
// passed as the custom part.
QByteArray area_of(const HostProject &p, const QByteArray &record)
{
    const uint16_t counters[4] = {p.counter, p.counter, p.counter, p.counter};
    return record_area(record, counters, record.mid(31, 128));
}

// The series doubles as the pattern seed, so projects of different series have different programs.
HostProject flash_project(int series, int program_bytes)
{
    HostProject p;
    p.series = series;
    p.program = pattern(program_bytes, series);
    return p;
}

// A whole download followed by the verification of one channel, as the host runs them.
WireScript download_then_verify(const HostProject &p, const QByteArray &record, int channel)
{
    // The first connection meets an empty programmer (ten zero bytes). The second meets the stored
    // project's counters and program check value, then verifies the given channel.
    return connect_and_counters(QByteArray(10, '\0')) + download(p, record) +
           connect_and_counters(counters_reply(p.counter, p.program_crc)) +
           verification(p, record, channel, area_of(p, record), wire_order(p));
}

// A voice project of series 9 with a temperature-calibration firmware: every step of
// both operations has its reply in this conversation.
struct FullConversation {
    HostProject p;
    QByteArray record;
    QByteArray voice;
    QByteArray header;
    WireScript script;
};

FullConversation full_conversation(int voice_bytes)
{
    FullConversation c;
    // Series 9 with a 300-byte program and a 41-byte firmware, whose odd length takes the padding
    // path.
    c.p = flash_project(9, 300);
    c.p.options = 0x65;
    c.p.firmware = pattern(41, 3);
    c.record = host_record(c.p);
    c.voice = pattern(voice_bytes, 11);
    c.header = voice_header(c.record, c.voice);
    const QByteArray stored_counters = counters_reply(c.p.counter, c.p.program_crc);
    // The verification follows the download without a new connection. The voice step then starts
    // from a connection that reports the stored project, and the stored-data check on channel 1
    // expects the header's area and the voice up to the split.
    c.script = connect_and_counters(QByteArray(10, '\0')) + download(c.p, c.record) +
               verification(c.p, c.record, 0, area_of(c.p, c.record), wire_order(c.p)) +
               connect_and_counters(stored_counters) + voice_download(c.header, c.voice) +
               stored_data_check(c.header, 1, area_of(c.p, c.header), c.voice.left(VOICE_SPLIT));
    return c;
}

int index_of_step(const WireScript &script, const QString &step)
{
    for (int i = 0; i < script.size(); ++i)
        if (script[i].step == step)
            return i;
    return -1;
}

// Each value spoils the download in one place. The data rows give the step where the reply first
// differs and what came there.
enum Damage {
    record_crc,
    series_zero,
    program_too_long,
    address_frame_disagrees,
    voltage_disagrees,
    program_check_byte,
    one_frame_more,
    one_frame_less,
    firmware_length_wrong,
    firmware_length_check_byte,
    firmware_pair_broken,
    firmware_left_out,
};

} // namespace

class TestSimProject : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void download_and_verify_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<bool>("otp_byte_wide");
        QTest::addColumn<int>("user_data"); // bytes of the user-data block, 0 = none
        QTest::addColumn<int>("firmware");  // bytes of temperature firmware, -1 = no calibration
        QTest::addColumn<int>("channel");
        QTest::newRow("series 5 byte-wide with user data") << 5 << true << 6656 << -1 << 0;
        QTest::newRow("series 6 user data of 1 KiB") << 6 << true << 1024 << -1 << 1;
        QTest::newRow("series 10 user data of 64 bytes") << 10 << true << 64 << -1 << 2;
        QTest::newRow("series 2 word-wide, user data, no closing byte") << 2 << true << 1024 << -1 << 3;
        QTest::newRow("series 4 word-wide closes with 0x55") << 4 << true << 0 << -1 << 0;
        QTest::newRow("OTP byte-wide") << 1 << true << 0 << -1 << 1;
        QTest::newRow("OTP word-wide") << 1 << false << 0 << -1 << 2;
        QTest::newRow("series 7 temperature firmware of odd length") << 7 << true << 0 << 301 << 3;
        QTest::newRow("series 8 temperature calibration without firmware") << 8 << true << 0 << 0 << 0;
    }
    void download_and_verify()
    {
        QFETCH(int, series);
        QFETCH(bool, otp_byte_wide);
        QFETCH(int, user_data);
        QFETCH(int, firmware);
        QFETCH(int, channel);
        // A 1000-byte program is the same in every row. Only the options and extra blocks vary.
        HostProject p = flash_project(series, 1000);
        p.otp_byte_wide = otp_byte_wide;
        p.user_data = user_data > 0;
        // pattern(0, …) is empty, so rows without user data store an empty block.
        p.user_block = pattern(user_data, 5);
        // Option bit 0x04 turns on temperature calibration. A firmware length of 0 keeps
        // calibration on with no firmware bytes.
        if (firmware >= 0) {
            p.options |= 0x04;
            p.firmware = pattern(firmware, 9);
        }
        const QByteArray record = host_record(p);
        Wire wire;
        const WireScript script = download_then_verify(p, record, channel);
        QCOMPARE(wire.run(script), -1);

        const SimStoredProject &stored = wire.project();
        QCOMPARE(stored.record.toHex(), record.toHex());
        // The program is stored in the order it crossed the wire, not the image order.
        QCOMPARE(stored.program, wire_order(p));
        QCOMPARE(stored.user_data, p.user_block);
        // An odd-length firmware is stored padded with one 0xFF byte: 301 bytes become 302.
        QByteArray even_firmware = p.firmware;
        if (even_firmware.size() & 1)
            even_firmware.append(char(0xFF));
        QCOMPARE(stored.firmware, even_firmware);
        QVERIFY(!stored.has_voice());
    }

    void damaged_transfer_is_refused_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("step"); // where the reply differs, "" when nowhere
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("record CRC") << int(record_crc) << "record" << hex("55");
        QTest::newRow("series 0") << int(series_zero) << "record" << hex("55");
        QTest::newRow("program beyond the storage") << int(program_too_long) << "record" << hex("55");
        QTest::newRow("address frame not the record's") << int(address_frame_disagrees) << "record" << hex("55");
        QTest::newRow("voltage not the record's") << int(voltage_disagrees) << "record" << hex("55");
        QTest::newRow("program check byte") << int(program_check_byte) << "end" << hex("55");
        QTest::newRow("one frame more than announced") << int(one_frame_more) << "end" << hex("55");
        QTest::newRow("one frame less: the end byte is data") << int(one_frame_less) << "end" << QByteArray();
        QTest::newRow("firmware length not the record's") << int(firmware_length_wrong) << "firmware_length" << hex("55");
        QTest::newRow("firmware length check byte") << int(firmware_length_check_byte) << "firmware_length" << hex("55");
        QTest::newRow("firmware pair") << int(firmware_pair_broken) << "firmware_end" << hex("55");
        QTest::newRow("no firmware where the record has one") << int(firmware_left_out) << "" << QByteArray();
    }
    void damaged_transfer_is_refused()
    {
        QFETCH(int, damage);
        QFETCH(QString, step);
        QFETCH(QByteArray, reply);
        // Series 7 with a 20-byte firmware, so every firmware step is present to damage.
        HostProject p = flash_project(7, 200);
        p.options |= 0x04;
        p.firmware = pattern(20, 1);
        QByteArray record = host_record(p);
        WireScript script = download(p, record);
        // These indices serve the rows that edit the script in place. Resealed rows rebuild the
        // script through reseal.
        const int address = index_of_step(script, "address");
        const int end = index_of_step(script, "end");
        const int length = index_of_step(script, "firmware_length");
        const int firmware_end = index_of_step(script, "firmware_end");
        // Stores the changed record with a fresh XMODEM check value over its first 510 bytes,
        // written big-endian, and rebuilds the download from it. Only the changed field is then
        // wrong.
        auto reseal = [&](const QByteArray &changed) {
            record = changed;
            const uint16_t crc = xmodem(record.left(510));
            record[510] = char(crc >> 8);
            record[511] = char(crc);
            script = download(p, record);
        };
        switch (Damage(damage)) {
        case record_crc:
            // Flips one bit at offset 501 of the exchange before the end step, without resealing.
            // The row expects the refusal at the record step.
            script[end - 1].host[501] = char(script[end - 1].host[501] ^ 1);
            break;
        case series_zero:
            // Record byte 9 is set to zero, which is series 0.
            reseal(record.left(9) + '\0' + record.mid(10));
            break;
        case program_too_long:
            // The four bytes at offset 5 become 0x00040001, 262145, which is one byte more than
            // 0x40000.
            reseal(record.left(5) + hex("00040001") + record.mid(9));
            break;
        case address_frame_disagrees:
            // An address frame whose values differ from the record's.
            script[address].host = hex("0000010001");
            break;
        case voltage_disagrees:
            script[index_of_step(script, "vpp")].host = hex("45");
            break;
        case program_check_byte:
            script[end].host[1] = char(script[end].host[1] ^ 1);
            break;
        case one_frame_more:
            // Two extra zero bytes ahead of the end byte amount to one frame more than announced.
            script[end].host.insert(0, hex("0000"));
            break;
        case one_frame_less:
            // With two bytes gone, the programmer takes the end byte as data and keeps waiting, so
            // its reply is empty.
            script[end].host.remove(0, 2);
            break;
        case firmware_length_wrong:
            script[length].host = hex("aa001603"); // 22 instead of 20, its check byte right
            break;
        case firmware_length_check_byte:
            // 0x14 is the right length of 20, but 03 is not its check byte.
            script[length].host = hex("aa001403");
            break;
        case firmware_pair_broken:
            // Flips the top bit of byte 3 of the firmware's closing exchange.
            script[firmware_end].host[3] = char(script[firmware_end].host[3] ^ 0x80);
            break;
        case firmware_left_out:
            // The script is cut after the end step and given a bare 55 with no expected reply. run
            // then finds nothing differing, and the check below shows that no program was kept.
            script = script.mid(0, end + 1);
            script.append({hex("55"), QByteArray(), QString()});
            break;
        }
        Wire wire;
        QByteArray came;
        const int differs = wire.run(script, &came);
        if (step.isEmpty()) {
            QCOMPARE(differs, -1);
        } else {
            QVERIFY(differs >= 0);
            QCOMPARE(script[differs].step, step);
            QCOMPARE(came.toHex(), reply.toHex());
        }
        // Whatever the damage, the refused download leaves no program stored.
        QVERIFY(!wire.project().has_program());
    }

    // The voice step stores the data on both sides of the split; the stored-data check
    // returns the voice header's area and the data up to the split.
    void voice_around_the_split_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("short") << 100;
        QTest::newRow("exactly the split: no 0x37") << VOICE_SPLIT;
        QTest::newRow("one byte beyond: 0x37 and that byte's pair first") << VOICE_SPLIT + 1;
        QTest::newRow("the whole voice area") << 0x40000;
    }
    void voice_around_the_split()
    {
        QFETCH(int, length);
        const FullConversation c = full_conversation(length);
        // The tail command appears only when the voice runs past the split.
        QCOMPARE(index_of_step(c.script, "voice_tail_command") >= 0, length > VOICE_SPLIT);
        if (length > VOICE_SPLIT) {
            const WireExchange &tail = c.script[index_of_step(c.script, "voice_tail")];
            // The tail always spans up to the end of the voice area: 2 × 0x400 = 2048 bytes, even
            // when the voice is shorter. Its first byte is the first voice byte past the split.
            QCOMPARE(tail.host.size(), 2 * (0x40000 - VOICE_SPLIT));
            QCOMPARE(tail.host.at(0), c.voice.at(VOICE_SPLIT));
        }
        Wire wire;
        QCOMPARE(wire.run(c.script), -1);
        QCOMPARE(wire.project().voice_header.toHex(), c.header.toHex());
        QVERIFY(wire.project().voice == c.voice);
        QCOMPARE(wire.project().record.toHex(), c.record.toHex()); // the voice keeps the program's record
    }

    void voice_split_is_strict_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("with_command");
        QTest::addColumn<QString>("silent_step");
        QTest::newRow("0x37 although the data fits") << VOICE_SPLIT << true << "voice_tail_command";
        QTest::newRow("no 0x37 beyond the split") << VOICE_SPLIT + 1 << false << "voice_end";
    }
    void voice_split_is_strict()
    {
        QFETCH(int, length);
        QFETCH(bool, with_command);
        QFETCH(QString, silent_step);
        HostProject p = flash_project(9, 64);
        const QByteArray record = host_record(p);
        const QByteArray voice(length, char(0xF0)); // its pairs F0 04 are no commands
        const QByteArray header = voice_header(record, voice);
        WireScript voice_step = voice_download(header, voice);
        // Both edits happen right after the voice record. There the tail command and the tail
        // exchange sit when the voice needs them.
        const int after_record = index_of_step(voice_step, "voice_record") + 1;
        if (with_command)
            voice_step.insert(after_record, {hex("37"), hex("88"), "voice_tail_command"});
        else
            voice_step.erase(voice_step.begin() + after_record, voice_step.begin() + after_record + 2);
        Wire wire;
        // The program download must succeed, so only the voice step is under test.
        QCOMPARE(wire.run(download(p, record)), -1);
        QByteArray came;
        // The programmer falls silent at silent_step, and nothing is read there.
        const int differs = wire.run(voice_step, &came);
        QVERIFY(differs >= 0);
        QCOMPARE(voice_step[differs].step, silent_step);
        QCOMPARE(came, QByteArray());
        QVERIFY(!wire.project().has_voice());
    }

    // Two emulators, one after the other, meet the same programmer through its file.
    void storage_round_trip()
    {
        SimConfig config;
        config.storage = dir.filePath(QStringLiteral("round_trip.bin"));
        // The first emulator's hardware version is saved to the file, so the second must report
        // 0x0199 despite its own config.
        config.status.hardware_version = 0x0199;
        HostProject p = flash_project(4, 600);
        const QByteArray record = host_record(p);
        const FullConversation voice = full_conversation(VOICE_SPLIT + 5);
        {
            Wire first(config);
            QCOMPARE(first.problems_, QStringList());
            // A whole voice conversation, then a new program download on the same connection.
            QCOMPARE(first.run(voice.script), -1);
            QCOMPARE(first.run(connect_and_counters(counters_reply(voice.p.counter, voice.p.program_crc)) +
                               download(p, record)),
                     -1);
        }
        config.status.hardware_version = 0x0222; // the file's memory wins
        Wire second(config);
        QCOMPARE(second.problems_, QStringList());
        QCOMPARE(second.device().state().status.hardware_version, uint16_t(0x0199));
        // The second emulator verifies the last program on channel 2 using only what the file
        // kept.
        QCOMPARE(second.run(connect_and_counters(counters_reply(p.counter, p.program_crc)) +
                            verification(p, record, 2, area_of(p, record), wire_order(p))),
                 -1);
        // The program download started a new project: the voice data is gone.
        QVERIFY(!second.project().has_voice());
    }

    void damaged_storage_file_data()
    {
        QTest::addColumn<int>("cut");        // bytes cut from the end
        QTest::addColumn<int>("flip");       // offset of a byte inverted, -1 none
        QTest::addColumn<QByteArray>("why"); // what the problem says after the file's name
        QTest::newRow("cut short") << 1 << -1 << QByteArray("check value");
        QTest::newRow("one byte changed") << 0 << 40 << QByteArray("check value");
        QTest::newRow("not a storage file") << 0 << 0 << QByteArray("no programmer storage file");
        QTest::newRow("empty") << -1 << -1 << QByteArray("no programmer storage file");
    }
    void damaged_storage_file()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        QFETCH(QByteArray, why);
        SimStorage storage;
        // A valid storage image holding a small program, which the rows then damage.
        storage.project.store_program(host_record(flash_project(5, 10)), QByteArray(), pattern(10, 1), QByteArray());
        QByteArray bytes = sim_encode_storage(storage);
        // A cut of -1 writes an empty file.
        bytes = cut < 0 ? QByteArray() : bytes.left(bytes.size() - cut);
        if (flip >= 0)
            bytes[flip] = char(~bytes[flip]);
        const QString path = dir.filePath(QStringLiteral("damaged.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        SimConfig config;
        config.storage = path;
        QStringList problems;
        // The backend is discarded. Only the reported problems matter, and each must start with
        // the file's path and a colon.
        make_sim_backend(config, &problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(path + QLatin1Char(':')) && problems[0].contains(QLatin1String(why)),
                 qPrintable(problems[0]));
    }

    // Intact framing cannot hide blocks that do not fit: each is named.
    void inconsistent_storage_is_refused_data()
    {
        QTest::addColumn<int>("record_size");
        QTest::addColumn<int>("program_size");
        QTest::addColumn<int>("voice_size");
        QTest::addColumn<QString>("why");
        QTest::newRow("record of 100 bytes") << 100 << 0 << 0 << "not 512 bytes";
        QTest::newRow("a program without a record") << 0 << 10 << 0 << "do not fit its record";
        QTest::newRow("voice data without a header") << 0 << 0 << 10 << "voice data without its header";
        QTest::newRow("a program beyond the storage") << 512 << 0x40001 << 0 << "program claims 262145 bytes";
    }
    void inconsistent_storage_is_refused()
    {
        QFETCH(int, record_size);
        QFETCH(int, program_size);
        QFETCH(int, voice_size);
        QFETCH(QString, why);
        SimStorage storage;
        storage.project.record = QByteArray(record_size, '\0');
        // A full record is stored with 128 bytes of custom data, so only the program length is
        // wrong.
        if (record_size == 512)
            storage.project.custom_data = QByteArray(128, '\0');
        storage.project.program = QByteArray(program_size, '\0');
        storage.project.voice = QByteArray(voice_size, '\0');
        SimStorage back;
        QString problem;
        // Encoding frames whatever it is given. Decoding must then refuse and name the block that
        // does not fit.
        QVERIFY(!sim_decode_storage(sim_encode_storage(storage), &back, &problem));
        QVERIFY2(problem.contains(why), qPrintable(problem));
    }

    void storage_folder_must_exist()
    {
        SimConfig config;
        // The folder missing/ is never created, so the storage path cannot be used, and the
        // problem starts with that path.
        config.storage = dir.filePath(QStringLiteral("missing/programmer.bin"));
        QStringList problems;
        make_sim_backend(config, &problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems[0].startsWith(config.storage));
    }

    void simulated_burns_data()
    {
        QTest::addColumn<bool>("limit");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("burns");
        QTest::addColumn<QList<int>>("counters");
        QTest::addColumn<QList<int>>("burned"); // burns made per channel
        QTest::newRow("limited, channels 1 and 3") << true << 0x05 << 3 << QList<int>{2, 5, 2, 5} << QList<int>{3, 0, 3, 0};
        QTest::newRow("the limit stops a channel at 0") << true << 0x0F << 7 << QList<int>{0, 0, 0, 0}
                                                        << QList<int>{5, 5, 5, 5};
        QTest::newRow("without a limit the counters stay") << false << 0x0F << 7 << QList<int>{5, 5, 5, 5}
                                                           << QList<int>{7, 7, 7, 7};
    }
    void simulated_burns()
    {
        QFETCH(bool, limit);
        QFETCH(int, channels);
        QFETCH(int, burns);
        QFETCH(QList<int>, counters);
        QFETCH(QList<int>, burned);
        HostProject p = flash_project(5, 100);
        // Option bit 0x80 limits burns to the counter. Without it, the counters stay at 5 while
        // burns go on.
        if (limit)
            p.options |= 0x80;
        p.counter = 5;
        // A channel mask: 0x05 selects channels 1 and 3 (bits 0 and 2), hence burns of {3, 0, 3,
        // 0}. 0x0F selects all four.
        p.channels = uint8_t(channels);
        p.data_options = 0x60;
        p.step = 0x10;
        p.custom_words = QByteArray(128, char(0xFF));
        // Each channel's block starts with 0x7FFFFFF0 + k as a big-endian word. Every burn adds
        // the step of 0x10.
        for (int k = 0; k < 4; ++k)
            p.custom_words.replace(32 * k, 4, QByteArray::fromHex(QByteArray::number(0x7FFFFFF0 + k, 16)));
        const QByteArray record = host_record(p);
        Wire wire;
        QCOMPARE(wire.run(download(p, record)), -1);
        wire.device().simulate_burns(burns);

        uint16_t expected_counters[4];
        QByteArray custom = p.custom_words;
        QByteArray counters_bytes;
        for (int k = 0; k < 4; ++k) {
            expected_counters[k] = uint16_t(counters[k]);
            counters_bytes += char(counters[k] >> 8) + QByteArray(1, char(counters[k]));
            // Three burns on channel 0 give 0x7FFFFFF0 + 0x30 = 0x80000020, past the signed limit,
            // so the sum is unsigned. With the limit and a counter of 5, seven burns stop after 5.
            const uint32_t word = 0x7FFFFFF0u + uint32_t(k) + 0x10u * uint32_t(burned[k]);
            custom.replace(32 * k, 4, QByteArray::fromHex(QByteArray::number(word, 16).rightJustified(8, '0')));
        }
        // Command 5 and the verification's record area show them; the record does not move.
        const QByteArray reply = counters_bytes + hex("beef");
        QCOMPARE(wire.run(connect_and_counters(reply) +
                          verification(p, record, 0, record_area(record, expected_counters, custom), wire_order(p))),
                 -1);
    }

    void burns_at_power_up()
    {
        SimConfig config;
        config.storage = dir.filePath(QStringLiteral("burns.bin"));
        HostProject p = flash_project(6, 50);
        // Limited burns with a counter of 10. Three burns at power-up leave 7.
        p.options |= 0x80;
        p.counter = 10;
        const QByteArray record = host_record(p);
        {
            Wire first(config);
            QCOMPARE(first.run(download(p, record)), -1);
        }
        config.burns = 3;
        {
            Wire burned(config);
            QCOMPARE(burned.run(connect_and_counters(counters_reply(7, p.program_crc))), -1);
        }
        // Burned chips stay burned: the next start reads the counters that were left.
        config.burns = 0;
        Wire later(config);
        QCOMPARE(later.run(connect_and_counters(counters_reply(7, p.program_crc))), -1);
    }

    void corrupt_offsets_read_back_inverted_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<QList<int>>("offsets");
        QTest::newRow("byte-wide") << 5 << QList<int>{0, 7, 5000};
        QTest::newRow("word-wide: the image's byte order") << 2 << QList<int>{0, 3};
    }
    void corrupt_offsets_read_back_inverted()
    {
        QFETCH(int, series);
        QFETCH(QList<int>, offsets);
        HostProject p = flash_project(series, 64);
        const QByteArray record = host_record(p);
        HostProject read_back = p;
        // Offsets past the 64-byte program, such as 5000, invert nothing. For series 2 the offsets
        // count in image byte order, before wire_order.
        for (int offset : offsets)
            if (offset < read_back.program.size())
                read_back.program[offset] = char(~read_back.program[offset]);
        SimConfig config;
        config.corrupt = offsets;
        Wire wire(config);
        QCOMPARE(wire.run(download(p, record) + verification(p, record, 0, area_of(p, record), wire_order(read_back))),
                 -1);
        // The corruption affects only what is read back. The stored program stays as it was sent.
        QCOMPARE(wire.project().program, wire_order(p)); // stored intact
    }

    // An injected fault reaches every new step by its name: the reply the host reads there
    // is the fault's byte.
    void fault_by_step_name_data()
    {
        QTest::addColumn<QString>("step");
        for (const char *step : {"counters", "counters_data", "record", "end", "firmware_length", "firmware_end",
                                 "voice_record", "voice_tail_command", "voice_tail", "voice_end", "verify_record",
                                 "record_area", "program_data", "verify_end", "voice_check_record",
                                 "voice_record_area", "voice_check_data", "voice_check_end"})
            QTest::newRow(step) << QString::fromLatin1(step);
    }
    void fault_by_step_name()
    {
        QFETCH(QString, step);
        // Each row's name must be one the emulator knows as a step name.
        QVERIFY(sim_step_names().contains(step));
        // Built once for every row. One byte past the split makes the tail steps take part.
        static const FullConversation c = full_conversation(VOICE_SPLIT + 1);
        SimConfig config;
        // A byte fault at the named step: the reply read there must be exactly 5a.
        config.fault = {SimFaultKind::byte, 0, step, 0x5A, 0, 0};
        Wire wire(config);
        QByteArray came;
        const int differs = wire.run(c.script, &came);
        QVERIFY(differs >= 0);
        QCOMPARE(c.script[differs].step, step);
        QCOMPARE(came, hex("5a"));
    }

    // Faults by number count the replies in the order the host meets them.
    void fault_by_number_reaches_every_reply()
    {
        const HostProject p = flash_project(5, 40);
        const WireScript script = download_then_verify(p, host_record(p), 1);
        QList<int> replying;
        // Only exchanges with an expected reply count. Fault number k silences the k-th of them.
        for (int i = 0; i < script.size(); ++i)
            if (!script[i].reply.isEmpty())
                replying << i;
        for (int k = 1; k <= replying.size(); ++k) {
            SimConfig config;
            config.fault = {SimFaultKind::silence, k, QString(), 0, 0, 0};
            Wire wire(config);
            QByteArray came;
            // The run must differ exactly at the silenced exchange, where nothing came.
            QCOMPARE(wire.run(script, &came), replying[k - 1]);
            QCOMPARE(came, QByteArray());
        }
        Wire clean;
        QCOMPARE(clean.run(script), -1);
        // A clean run produces one reply for each replying exchange, no more.
        QCOMPARE(clean.device().replies(), int64_t(replying.size()));
    }

    // A purge empties the bridge; what the programmer still held back of a long reply
    // comes after it, as it would from a real programmer.
    void purge_leaves_the_held_back_reply()
    {
        const HostProject p = flash_project(5, 16 * 1024);
        const QByteArray record = host_record(p);
        const WireScript verify = verification(p, record, 0, area_of(p, record), wire_order(p));
        Wire wire;
        // The script stops before the record-area read, so the programmer still owes the whole
        // reply.
        QCOMPARE(wire.run(download(p, record) + verify.mid(0, index_of_step(verify, "record_area"))), -1);
        // 1024 bytes of record area then the program: 1024 + 16384 = 17408 bytes.
        const int64_t owed = 1024 + p.program.size();
        QCOMPARE(wire.sim->pending(0), owed);
        QCOMPARE(FT_Purge(wire.h, FT_PURGE_RX), FT_OK);
        // The purge drops only what the bridge buffer held, rx_capacity bytes. The rest of the
        // owed reply stays pending.
        QCOMPARE(wire.sim->pending(0), owed - SimBridge::rx_capacity);
        // The reply resumes inside the program, rx_capacity − 1024 bytes in, because the first
        // 1024 owed bytes were the record area.
        QCOMPARE(wire.read(16), wire_order(p).mid(SimBridge::rx_capacity - 1024, 16));
    }

    // 128 KiB go down and come back in a few calls each way, quickly in real time, while
    // the modelled time still counts every call and byte. Reading the program back takes
    // longer than the programmer's idle time-out: it is busy sending while the host reads.
    void bulk_transfer_is_fast()
    {
        const HostProject p = flash_project(5, 128 * 1024);
        const QByteArray record = host_record(p);
        const WireScript script = download_then_verify(p, record, 0);
        // The timer also covers building the emulator, not just the transfer.
        QElapsedTimer timer;
        timer.start();
        Wire wire;
        QCOMPARE(wire.run(script), -1);
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        const SimCounters &n = wire.sim->counters();
        // With 4096-byte calls, 128 KiB needs 32 calls each way, well under the bound.
        QVERIFY2(n.writes < 100 && n.reads < 100, qPrintable(QStringLiteral("%1 writes, %2 reads").arg(n.writes).arg(n.reads)));
        int64_t sent = 0;
        for (const WireExchange &e : script)
            sent += e.host.size();
        // Every host byte of the script reaches the device and is counted once.
        QCOMPARE(n.bytes_to_device, sent);
        // The modelled time must exceed 1000 µs for each write plus 1 µs for each byte sent.
        QVERIFY(n.full_speed_us > n.writes * 1000 + n.bytes_to_device);
    }
};

OMBREL_TEST_MAIN(TestSimProject)
#include "test_sim_project.moc"
