// The libftdi backend's read loop, write time-out and purge, against a fake bridge and a
// fake clock that moves only when the backend pauses.
#include <QtTest>

#include <deque>

#include "platform/d2xx_ftdi.h"
#include "support/test_home.h"

namespace {

struct Bridge {
    std::deque<int> reads; // per read call: bytes available (-1 = USB failure); empty = none
    int write_result = 0;
    unsigned write_timeout = 0;
    unsigned read_timeout = 0;
    int read_calls = 0;
    bool flushed_rx = false;
    bool flushed_tx = false;
    int64_t now = 0;
};

class FakePort : public FtdiPort {
public:
    explicit FakePort(Bridge &b) : m_b(b) {}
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
    int write(const unsigned char *, int, unsigned timeout_ms) override
    {
        m_b.write_timeout = timeout_ms;
        return m_b.write_result;
    }
    bool flush(bool receive, bool transmit) override
    {
        m_b.flushed_rx = receive;
        m_b.flushed_tx = transmit;
        return true;
    }
    void set_read_timeout(unsigned timeout_ms) override { m_b.read_timeout = timeout_ms; }
    void pause() override { ++m_b.now; }

private:
    Bridge &m_b;
};

} // namespace

class TestD2xxFtdi : public QObject {
    Q_OBJECT

    Bridge bridge;
    std::unique_ptr<FtdiBackend> backend;
    FT_HANDLE handle = nullptr;

private slots:
    void init()
    {
        bridge = Bridge();
        // Only index 1 has a bridge attached.
        backend = std::make_unique<FtdiBackend>(
            [this](int index) { return index == 1 ? std::make_unique<FakePort>(bridge) : nullptr; },
            [this] { return bridge.now; });
        handle = nullptr;
        QCOMPARE(backend->open(0, &handle), FT_DEVICE_NOT_FOUND);
        QCOMPARE(backend->open(1, &handle), FT_OK);
        QCOMPARE(backend->set_timeouts(handle, 50, 70), FT_OK);
    }

    void read_loop_data()
    {
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<int>("want");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("got");
        QTest::addColumn<int>("max_elapsed");
        QTest::newRow("all at once") << QList<int>{5} << 5 << int(FT_OK) << 5 << 0;
        QTest::newRow("in pieces with gaps") << QList<int>{2, 0, 0, 1, 0, 2} << 5 << int(FT_OK) << 5 << 3;
        QTest::newRow("too few: short count at the deadline") << QList<int>{15} << 16 << int(FT_OK) << 15 << 50;
        QTest::newRow("nothing at all") << QList<int>{} << 1 << int(FT_OK) << 0 << 50;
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
        QCOMPARE(int(backend->read(handle, buffer, DWORD(want), &count)), status);
        QCOMPARE(int(count), got);
        QVERIFY2(bridge.now <= max_elapsed, qPrintable(QString::number(bridge.now)));
        if (got < want && status == FT_OK) {
            QCOMPARE(int(bridge.now), 50); // waited out the read time-out, no longer
            QCOMPARE(bridge.read_timeout, 1u); // the last transfer had only the rest of it
        }
    }

    void write_under_the_write_timeout_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("written");
        QTest::newRow("all written") << 4 << int(FT_OK) << 4;
        QTest::newRow("partly written") << 3 << int(FT_OK) << 3;
        QTest::newRow("time-out or failure") << -7 << int(FT_IO_ERROR) << 0;
    }
    void write_under_the_write_timeout()
    {
        QFETCH(int, result);
        QFETCH(int, status);
        QFETCH(int, written);
        bridge.write_result = result;
        unsigned char data[4] = {1, 2, 3, 4};
        DWORD count = 99;
        QCOMPARE(int(backend->write(handle, data, 4, &count)), status);
        if (status == FT_OK)
            QCOMPARE(int(count), written);
        QCOMPARE(bridge.write_timeout, 70u);
    }

    void purge_flushes_the_asked_buffers()
    {
        QCOMPARE(backend->purge(handle, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
        QVERIFY(bridge.flushed_rx && bridge.flushed_tx);
        bridge.flushed_rx = bridge.flushed_tx = false;
        QCOMPARE(backend->purge(handle, FT_PURGE_RX), FT_OK);
        QVERIFY(bridge.flushed_rx && !bridge.flushed_tx);
    }

    void closed_handle_is_refused()
    {
        QCOMPARE(backend->close(handle), FT_OK);
        unsigned char b = 0;
        DWORD count = 0;
        QCOMPARE(backend->read(handle, &b, 1, &count), FT_INVALID_HANDLE);
        QCOMPARE(backend->close(handle), FT_INVALID_HANDLE);
    }
};

OMBREL_TEST_MAIN(TestD2xxFtdi)
#include "test_d2xx_ftdi.moc"
