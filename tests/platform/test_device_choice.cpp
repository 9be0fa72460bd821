// --programmer KIND:serial=SERIAL and KIND:bus=B,address=A: what a choice accepts and which
// bridges it names.
#include <QtTest>

#include "platform/device_choice.h"

// Drives parse_device_choice, describe_device_choice and bridges_chosen through table rows and a
// fixed bridge list, with no device opened.
class TestDeviceChoice : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the text after the kind, whether it parses, and the description owed.
    // Rejected rows carry an empty description, which parse never reads. The boundary rows show
    // the accepted ranges: bus 1 to 255 and address 1 to 127.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("described");
        QTest::newRow("serial") << "serial=FT1234AB" << true << "serial FT1234AB";
        QTest::newRow("place") << "bus=3,address=17" << true << "bus 3, address 17";
        QTest::newRow("highest place") << "bus=255,address=127" << true << "bus 255, address 127";
        QTest::newRow("serial left out") << "serial=" << false << "";
        QTest::newRow("serial with a space") << "serial=FT 12" << false << "";
        QTest::newRow("serial with a comma") << "serial=A,B" << false << "";
        // A serial of 127 characters is already refused.
        QTest::newRow("serial too long") << "serial=" + QString(127, QLatin1Char('S')) << false << "";
        QTest::newRow("bus alone") << "bus=3" << false << "";
        QTest::newRow("bus 0") << "bus=0,address=1" << false << "";
        QTest::newRow("address 128") << "bus=1,address=128" << false << "";
        QTest::newRow("hexadecimal place") << "bus=0x1,address=2" << false << "";
        // Only the order bus then address is accepted, and nothing may follow it.
        QTest::newRow("address first") << "address=2,bus=1" << false << "";
        QTest::newRow("trailing text") << "bus=1,address=2,x" << false << "";
        QTest::newRow("an index") << "index=0" << false << "";
        QTest::newRow("nothing") << "" << false << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, described);
        DeviceChoice choice;
        std::string problem;
        QCOMPARE(parse_device_choice(text.toStdString(), &choice, &problem), ok);
        // A problem text is written exactly when parsing fails, so its emptiness must match ok.
        QCOMPARE(problem.empty(), ok);
        // On failure the choice must stay at By::any, so a bad option never narrows the bridges.
        if (ok)
            QCOMPARE(QString::fromStdString(describe_device_choice(choice)), described);
        else
            QCOMPARE(choice.by, DeviceChoice::By::any);
    }

    void bridges_named()
    {
        // Each bridge gives its index first, its serial third, and its bus and address last.
        // Indices 1 and 3 share a serial, and indices 0 and 3 share address 4 on different buses.
        const std::vector<AttachedBridge> bridges = {
            {0, 1, "A1", "programmer", 1, 4}, {1, 2, "TWIN", "programmer", 1, 5}, {3, 1, "TWIN", "programmer", 2, 4}};
        const auto indices = [&](const std::string &text) {
            DeviceChoice choice;
            std::string problem;
            // Empty text leaves the choice at its default, which chooses every bridge.
            if (!text.empty())
                parse_device_choice(text, &choice, &problem);
            QList<int> out;
            for (const AttachedBridge &b : bridges_chosen(bridges, choice))
                out << b.index;
            return out;
        };
        QCOMPARE(indices(""), QList<int>({0, 1, 3}));
        QCOMPARE(indices("serial=A1"), QList<int>({0}));
        // Serial matching is case-sensitive, so a1 finds nothing.
        QCOMPARE(indices("serial=a1"), QList<int>());
        // Every bridge with the serial is returned, in list order.
        QCOMPARE(indices("serial=TWIN"), QList<int>({1, 3}));
        QCOMPARE(indices("bus=2,address=4"), QList<int>({3}));
        // Bus 1 holds addresses 4 and 5 only, so address 6 chooses none.
        QCOMPARE(indices("bus=1,address=6"), QList<int>());
    }
};

QTEST_APPLESS_MAIN(TestDeviceChoice)
#include "test_device_choice.moc"
