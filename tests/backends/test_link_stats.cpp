// The link figures of real bridges: calls and bytes counted on their way, their time
// modelled as the emulator models it, a reply's short last packet waiting for the latency
// timer once the host stops reading it.
#include <QtTest>

#include "backends/link_stats.h"
#include "support/test_home.h"

namespace {

// A bridge that moves everything it is asked to.
class WillingBridge : public D2xxBackend {
public:
    FT_STATUS open(int, FT_HANDLE *handle) override
    {
        *handle = this;
        return FT_OK;
    }
    FT_STATUS close(FT_HANDLE) override { return FT_OK; }
    FT_STATUS read(FT_HANDLE, unsigned char *buffer, DWORD n, DWORD *got) override
    {
        std::fill(buffer, buffer + n, 0x88);
        *got = n;
        return FT_OK;
    }
    FT_STATUS write(FT_HANDLE, const unsigned char *, DWORD n, DWORD *written) override
    {
        *written = n;
        return FT_OK;
    }
    FT_STATUS purge(FT_HANDLE, DWORD) override { return FT_OK; }
    FT_STATUS set_timeouts(FT_HANDLE, DWORD, DWORD) override { return FT_OK; }
};

} // namespace

class TestLinkStats : public QObject {
    Q_OBJECT
private slots:
    // Calls as "w N" (write N bytes), "r N" (read N bytes), "t" (time-outs), "p" (purge).
    void real_bridge_calls_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("full_us");
        QTest::addColumn<int>("high_us");
        QTest::newRow("a command and its acknowledgement")
            << "w 1,r 1,w 1" << (1001 + (1 + 2 + 1000) + 1001) << (125 + 1000 + 125);
        QTest::newRow("the last reply still waits") << "w 1,r 1" << (1001 + 1003) << (125 + 1000);
        QTest::newRow("a reply in chunks waits once")
            << "w 1,r 1024,t,r 4096,r 100,p" << (1001 + (1024 + 34) + (4096 + 134) + (100 + 4 + 1000))
            << (125 + (1024 + 6) / 8 + (4096 + 18) / 8 + (100 + 2) / 8 + 1000);
        QTest::newRow("whole packets wait for nothing") << "r 124,w 1" << (124 + 4 + 1001) << (126 / 8 + 1000 + 125);
    }
    void real_bridge_calls()
    {
        QFETCH(QString, calls);
        QFETCH(int, full_us);
        QFETCH(int, high_us);
        CountingBackend counted(std::make_unique<WillingBridge>(), 1);
        FT_HANDLE h = nullptr;
        counted.open(0, &h);
        const LinkStats opened = counted.stats();
        unsigned char buffer[8192] = {};
        int64_t to = 0;
        int64_t from = 0;
        for (const QString &call : calls.split(QLatin1Char(','))) {
            const DWORD n = call.section(QLatin1Char(' '), 1).toUInt();
            DWORD moved = 0;
            if (call.startsWith(QLatin1Char('w'))) {
                counted.write(h, buffer, n, &moved);
                to += moved;
            } else if (call.startsWith(QLatin1Char('r'))) {
                counted.read(h, buffer, n, &moved);
                from += moved;
            } else if (call == QLatin1String("t")) {
                counted.set_timeouts(h, 5000, 5000);
            } else {
                counted.purge(h, FT_PURGE_RX);
            }
        }
        const LinkStats s = counted.stats();
        QCOMPARE(s.full_speed_us - opened.full_speed_us, int64_t(full_us));
        QCOMPARE(s.high_speed_us - opened.high_speed_us, int64_t(high_us));
        QCOMPARE(s.bytes_to_device, to);
        QCOMPARE(s.bytes_from_device, from);
        QCOMPARE(s.calls, int64_t(calls.count(QLatin1Char(',')) + 2));
        QCOMPARE(s.full_speed_floor_us(), to + from);
        QCOMPARE(s.high_speed_floor_us(), (to + from) / 8);
    }
};

OMBREL_TEST_MAIN(TestLinkStats)
#include "test_link_stats.moc"
