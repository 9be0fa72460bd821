// The libftdi backend against a fake bridge and a fake clock that moves only when the
// backend pauses or the bridge takes time: the read loop, the one write deadline, purge,
// the bridge settings at open and their trace; and the list of USB bridges, the D2XX
// numbering of their channels and the udev rule made from the list.
#include <QtTest>

#include <deque>

#include "platform/d2xx_ftdi.h"
#include "support/test_home.h"

namespace {

// Shared state of the fake bridge: FakePort changes it, and the backend's clock callback reads
// now, in milliseconds, which moves only in write and pause.
struct Bridge {
    std::deque<int> reads; // per read call: bytes available (-1 = USB failure); empty = none
    int bytes_per_ms = 1000; // how fast writes go
    // Compared with the number of write calls recorded so far, so it counts calls from 1 across
    // the whole test.
    int fail_write_call = 0; // the write call (from 1) that fails, 0 = none
    // The time-out passed to each write call, in order, showing how the one deadline shrank.
    QList<unsigned> write_timeouts;
    unsigned read_timeout = 0;
    int read_calls = 0;
    bool flushed_rx = false;
    bool flushed_tx = false;
    bool settings_fail = false;
    int latency = 0;
    int64_t now = 0;
};

// Forwards every call to a Bridge held by reference, so the Bridge must outlive the port; the test
// keeps it as a member.
class FakePort : public FtdiPort {
public:
    explicit FakePort(Bridge &b) : m_b(b) {}
    // Each call consumes one queue entry. An empty queue or a zero gives 0 bytes without moving
    // the clock, and a read fills min(n, available) bytes with 0x88.
    int read(unsigned char *buffer, int n) override
    {
        ++m_b.read_calls;
        int available = 0;
        if (!m_b.reads.empty()) {
            available = m_b.reads.front();
            m_b.reads.pop_front();
        }
        if (available < 0)
            return -1;
        const int k = std::min(n, available);
        std::fill(buffer, buffer + k, 0x88);
        return k;
    }
    int write(const unsigned char *, int n, unsigned timeout_ms) override
    {
        m_b.write_timeouts << timeout_ms;
        if (m_b.write_timeouts.size() == m_b.fail_write_call)
            return -1;
        // As much as the bridge takes before the time-out; a short write waited it out.
        const int taken = int(std::min<int64_t>(n, int64_t(m_b.bytes_per_ms) * timeout_ms));
        // 4096 bytes at 1000 per ms are all taken and cost ceil(4096 / 1000) = 5 ms; at 100 per ms
        // a 29 ms time-out takes 2900 bytes and costs the full 29 ms.
        m_b.now += taken < n ? timeout_ms : (taken + m_b.bytes_per_ms - 1) / m_b.bytes_per_ms;
        return taken;
    }
    bool flush(bool receive, bool transmit) override
    {
        m_b.flushed_rx = receive;
        m_b.flushed_tx = transmit;
        // With settings_fail set, both flush and set_latency_timer report failure.
        return !m_b.settings_fail;
    }
    bool set_latency_timer(unsigned char ms) override
    {
        m_b.latency = ms;
        return !m_b.settings_fail;
    }
    void set_read_timeout(unsigned timeout_ms) override { m_b.read_timeout = timeout_ms; }
    // Each pause costs one millisecond, the only way a read loop moves the clock.
    void pause() override { ++m_b.now; }

private:
    Bridge &m_b;
};

} // namespace

// init runs before every slot, so each test starts from a fresh Bridge and a handle opened with a
// read time-out of 50 ms and a write time-out of 70 ms.
class TestD2xxFtdi : public QObject {
    Q_OBJECT

    Bridge bridge;
    std::unique_ptr<FtdiBackend> backend;
    FT_HANDLE handle = nullptr;
    QTemporaryDir dir;

    // The factory gets an index and reports whether another program holds it; the clock callback
    // returns the bridge's now.
    void make_backend()
    {
        // Only index 1 has a bridge attached that this program may open; another holds index 2.
        backend = std::make_unique<FtdiBackend>(
            [this](int index, bool *in_use) {
                *in_use = index == 2;
                return index == 1 ? std::make_unique<FakePort>(bridge) : nullptr;
            },
            [this] { return bridge.now; });
    }

private slots:
    void init()
    {
        // Resetting by assignment keeps the member's address, which the FakePort reference relies
        // on.
        bridge = Bridge();
        make_backend();
        handle = nullptr;
        // Index 0 has no port and is not in use, so it is not found; index 2 is in use, so it
        // counts as found but not opened.
        QCOMPARE(backend->open(0, &handle), FT_DEVICE_NOT_FOUND);
        QCOMPARE(backend->open(2, &handle), FT_DEVICE_NOT_OPENED);
        QCOMPARE(backend->open(1, &handle), FT_OK);
        QCOMPARE(backend->set_timeouts(handle, 50, 70), FT_OK);
    }

    void open_sets_the_bridge_up()
    {
        // Opening the port set the latency timer and flushed both buffers.
        QCOMPARE(bridge.latency, int(FtdiBackend::latency_ms));
        QVERIFY(bridge.flushed_rx && bridge.flushed_tx);
    }

    // A bridge that refuses its settings still opens; the trace tells what failed.
    void failed_bridge_settings_are_traced()
    {
        // A new backend is needed so that the next open runs against the failing settings.
        bridge.settings_fail = true;
        make_backend();
        const QString path = dir.filePath(QStringLiteral("trace.txt"));
        QVERIFY(backend->set_trace_file(path.toStdString()));
        FT_HANDLE h = nullptr;
        QCOMPARE(backend->open(1, &h), FT_OK);
        // The purge reaches the failing flush and returns FT_IO_ERROR, although the open before it
        // returned FT_OK.
        QCOMPARE(backend->purge(h, FT_PURGE_RX), FT_IO_ERROR);
        QVERIFY(backend->set_trace_file(std::string()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString trace = QString::fromUtf8(f.readAll());
        QVERIFY2(trace.contains(QLatin1String("# device 1: the latency timer could not be set")), qPrintable(trace));
        QVERIFY2(trace.contains(QLatin1String("# device 1: its buffers could not be flushed")), qPrintable(trace));
        QVERIFY2(trace.contains(QLatin1String("FT_Open(1) -> FT_OK")), qPrintable(trace));
        QVERIFY2(trace.contains(QLatin1String("FT_Purge(1, 1) -> FT_IO_ERROR")), qPrintable(trace));
    }

    // arrivals feeds the read queue, and max_elapsed bounds the clock after the call.
    void read_loop_data()
    {
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<int>("want");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("got");
        QTest::addColumn<int>("max_elapsed");
        QTest::newRow("all at once") << QList<int>{5} << 5 << int(FT_OK) << 5 << 0;
        // Three empty reads cost one pause each, so at most 3 ms pass.
        QTest::newRow("in pieces with gaps") << QList<int>{2, 0, 0, 1, 0, 2} << 5 << int(FT_OK) << 5 << 3;
        // 15 bytes arrive but 16 are asked for: the loop waits out the whole 50 ms deadline and
        // returns FT_OK with 15.
        QTest::newRow("too few: short count at the deadline") << QList<int>{15} << 16 << int(FT_OK) << 15 << 50;
        QTest::newRow("nothing at all") << QList<int>{} << 1 << int(FT_OK) << 0 << 50;
        // A USB failure after 3 bytes returns FT_IO_ERROR and still reports the 3 bytes that came.
        QTest::newRow("bridge gone mid-read") << QList<int>{3, -1} << 16 << int(FT_IO_ERROR) << 3 << 0;
    }
    void read_loop()
    {
        QFETCH(QList<int>, arrivals);
        QFETCH(int, want);
        QFETCH(int, status);
        QFETCH(int, got);
        QFETCH(int, max_elapsed);
        bridge.reads.assign(arrivals.begin(), arrivals.end());
        unsigned char buffer[32] = {};
        DWORD count = 99;
        // count starts at 99, so a call that left it unset fails the comparison.
        QCOMPARE(int(backend->read(handle, buffer, DWORD(want), &count)), status);
        QCOMPARE(int(count), got);
        QVERIFY2(bridge.now <= max_elapsed, qPrintable(QString::number(bridge.now)));
        // A short read that succeeded must have spent exactly the read time-out, and its last port
        // read got only the 1 ms left.
        if (got < want && status == FT_OK) {
            QCOMPARE(int(bridge.now), 50); // waited out the read time-out, no longer
            QCOMPARE(bridge.read_timeout, 1u); // the last transfer had only the rest of it
        }
    }

    // 10000 bytes go in chunks of 4096 under one deadline of 70 ms for the whole call; a
    // time-out is FT_OK with the count that went.
    void write_under_one_deadline_data()
    {
        QTest::addColumn<int>("bytes_per_ms");
        QTest::addColumn<int>("fail_call");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("written");
        QTest::addColumn<QList<unsigned>>("timeouts");
        // 10000 = 4096 + 4096 + 1808. Each full chunk costs 5 ms, so the time-outs passed go 70,
        // 65, 60.
        QTest::newRow("fast bridge") << 1000 << 0 << int(FT_OK) << 10000 << QList<unsigned>{70, 65, 60};
        // The first chunk costs ceil(4096 / 100) = 41 ms, leaving 29. The second chunk takes 2900
        // bytes in that time and spends the deadline, so there is no third call.
        QTest::newRow("slow bridge: the deadline runs out in the second chunk")
            << 100 << 0 << int(FT_OK) << (4096 + 2900) << QList<unsigned>{70, 29};
        // The second write call fails: the status is FT_IO_ERROR and count keeps the 4096 bytes of
        // the first chunk.
        QTest::newRow("failure in the second chunk") << 1000 << 2 << int(FT_IO_ERROR) << 4096 << QList<unsigned>{70, 65};
    }
    void write_under_one_deadline()
    {
        QFETCH(int, bytes_per_ms);
        QFETCH(int, fail_call);
        QFETCH(int, status);
        QFETCH(int, written);
        QFETCH(QList<unsigned>, timeouts);
        bridge.bytes_per_ms = bytes_per_ms;
        bridge.fail_write_call = fail_call;
        const QByteArray data(10000, char(0x5A));
        DWORD count = 99;
        QCOMPARE(int(backend->write(handle, reinterpret_cast<const unsigned char *>(data.constData()), DWORD(data.size()),
                                    &count)),
                 status);
        QCOMPARE(int(count), written);
        QCOMPARE(bridge.write_timeouts, timeouts);
        // The whole call never runs past the 70 ms write deadline.
        QVERIFY(bridge.now <= 70);
    }

    void purge_flushes_the_asked_buffers()
    {
        bridge.flushed_rx = bridge.flushed_tx = false;
        // Only the buffers named in the mask are flushed.
        QCOMPARE(backend->purge(handle, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
        QVERIFY(bridge.flushed_rx && bridge.flushed_tx);
        bridge.flushed_rx = bridge.flushed_tx = false;
        QCOMPARE(backend->purge(handle, FT_PURGE_RX), FT_OK);
        QVERIFY(bridge.flushed_rx && !bridge.flushed_tx);
    }

    void closed_handle_is_refused()
    {
        // After close, the handle is refused both by read and by a second close.
        QCOMPARE(backend->close(handle), FT_OK);
        unsigned char b = 0;
        DWORD count = 0;
        QCOMPARE(backend->read(handle, &b, 1, &count), FT_INVALID_HANDLE);
        QCOMPARE(backend->close(handle), FT_INVALID_HANDLE);
    }

    // The text is a comma-separated list of hexadecimal vendor:product pairs with an optional
    // channel count; added leaves out any pair already in the default list.
    void usb_bridge_ids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("added");
        QTest::newRow("nothing") << "" << true << 0;
        QTest::newRow("one product id of our own") << "1234:5678" << true << 1;
        QTest::newRow("with its channels, and a second") << "1234:5678:2, ABCD:ef01" << true << 2;
        // A pair already in the default list adds nothing and is not an error.
        QTest::newRow("one already known") << "0403:6010:2" << true << 0;
        QTest::newRow("vendor too long") << "12345:0001" << false << 0;
        QTest::newRow("no product") << "1234" << false << 0;
        QTest::newRow("five channels") << "1234:5678:5" << false << 0;
        QTest::newRow("not hexadecimal") << "xyz1:0001" << false << 0;
        QTest::newRow("vendor 0") << "0000:0001" << false << 0;
    }
    void usb_bridge_ids()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, added);
        std::vector<UsbBridgeId> ids = default_usb_bridge_ids();
        std::string problem;
        QCOMPARE(add_usb_bridge_ids(text.toStdString(), &ids, &problem), ok);
        QCOMPARE(int(ids.size()), int(default_usb_bridge_ids().size()) + added);
        QCOMPARE(problem.empty(), ok);
        // The problem text must quote the first entry of the rejected text.
        if (!ok)
            QVERIFY2(QString::fromStdString(problem).contains(text.split(QLatin1Char(',')).first()), problem.c_str());
    }

    // Every channel counts as an index: an FT232R, an FT2232 and an FT4232 attached give
    // indices 0 to 6.
    void channels_count_as_indices_data()
    {
        // The counts {1, 1, 2, 0, 0} give one bridge of the first default id, one of the second,
        // two of the third and none of the rest.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("bridge");
        QTest::addColumn<int>("channel");
        QTest::newRow("the one-channel bridge") << 0 << 0 << 0 << 0;
        QTest::newRow("two-channel bridge, A") << 1 << 1 << 0 << 0;
        QTest::newRow("two-channel bridge, B") << 2 << 1 << 0 << 1;
        QTest::newRow("first four-channel bridge, A") << 3 << 2 << 0 << 0;
        // The two-channel bridge takes indices 1 and 2 and the four-channel bridges take 3 to 6
        // and 7 to 10, so index 10 is the second one's fourth channel, D.
        QTest::newRow("second four-channel bridge, D") << 10 << 2 << 1 << 3;
        // Index 11 lies past the last channel, so the call returns false.
        QTest::newRow("past the last") << 11 << -1 << 0 << 0;
    }
    void channels_count_as_indices()
    {
        QFETCH(int, index);
        QFETCH(int, id);
        QFETCH(int, bridge);
        QFETCH(int, channel);
        BridgeChannel where;
        const bool found = bridge_channel_of_index(default_usb_bridge_ids(), {1, 1, 2, 0, 0}, index, &where);
        QCOMPARE(found, id >= 0);
        if (!found)
            return;
        QCOMPARE(int(where.id), id);
        QCOMPARE(where.bridge, bridge);
        QCOMPARE(where.channel, channel);
    }

    // The rule the build made is the one of the bridge list; another vendor gets its own line.
    void udev_rule_follows_the_bridge_list()
    {
        // OMBREL_UDEV_RULE names the rule file the build wrote, and it must equal the rule
        // generated now, byte for byte.
        QFile built(QStringLiteral(OMBREL_UDEV_RULE));
        QVERIFY(built.open(QIODevice::ReadOnly));
        QCOMPARE(built.readAll().toStdString(), udev_rule(default_usb_bridge_ids()));
        const QString rule = QString::fromStdString(udev_rule(default_usb_bridge_ids()));
        // All product ids of vendor 0403 share one line, joined with |.
        QVERIFY(rule.contains(QLatin1String("ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001|6010|6011|6014|6015\"")));
        std::vector<UsbBridgeId> ids = default_usb_bridge_ids();
        std::string problem;
        QVERIFY(add_usb_bridge_ids("1d50:6002", &ids, &problem));
        const QString extended = QString::fromStdString(udev_rule(ids));
        // A new vendor adds a second SUBSYSTEM line rather than joining the 0403 line.
        QCOMPARE(extended.count(QLatin1String("SUBSYSTEM==")), 2);
        QVERIFY(extended.contains(QLatin1String("ATTRS{idVendor}==\"1d50\", ATTRS{idProduct}==\"6002\"")));
    }
};

OMBREL_TEST_MAIN(TestD2xxFtdi)
#include "test_d2xx_ftdi.moc"
