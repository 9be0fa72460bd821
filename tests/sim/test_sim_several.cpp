// Several emulated programmers: their bridges as a bus scan lists them, the one bridge a
// choice shows, and a programmer with a storage file that two processes meet: one holds
// it at a time, and each meets what the other stored.
#include <QTemporaryDir>
#include <QtTest>

#include "platform/d2xx.h"
#include "sim/sim_d2xx.h"
#include "support/test_home.h"

class TestSimSeveral : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    SimConfig stored(const char *name) const
    {
        SimConfig config;
        config.storage = dir.filePath(QLatin1String(name));
        QFile::remove(config.storage);
        return config;
    }

private slots:
    void bridges_as_a_scan_lists_them()
    {
        SimConfig config;
        config.index = 1;
        config.count = 3;
        config.serials = QStringList{QStringLiteral("LINE-A"), QStringLiteral("LINE-B")};
        config.foreign = {4};
        const std::unique_ptr<SimD2xx> sim = make_sim_backend(config);
        const std::vector<AttachedBridge> found = sim->attached();
        QCOMPARE(int(found.size()), 4);
        const char *serials[] = {"LINE-A", "LINE-B", "OMBSIM3", "FOREIGN4"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(found[size_t(i)].index, i + 1);
            QCOMPARE(found[size_t(i)].serial, std::string(serials[i]));
            QCOMPARE(found[size_t(i)].address, i + 2);
        }
    }

    // Shown alone, the chosen bridge is device 0 and no other index opens.
    void the_chosen_bridge_alone()
    {
        SimConfig config;
        config.count = 3;
        const std::unique_ptr<SimD2xx> sim = make_sim_backend(config);
        sim->show_only(2);
        FT_HANDLE h = nullptr;
        for (int index : {1, 2, 3})
            QCOMPARE(sim->open(index, &h), FT_DEVICE_NOT_FOUND);
        QCOMPARE(sim->open(0, &h), FT_OK);
        unsigned char hello = 0xE0;
        DWORD moved = 0;
        QCOMPARE(sim->write(h, &hello, 1, &moved), FT_OK);
        QCOMPARE(sim->calls().last().index, 2);
        QCOMPARE(sim->device(2)->received(), QByteArray(1, char(0xE0)));
        QVERIFY(sim->device(0)->received().isEmpty());
    }

    // A programmer with a storage file opens in one backend at a time, as a real bridge
    // opens in one process at a time; FT_Open counts the refusal.
    void one_holder_at_a_time()
    {
        const SimConfig config = stored("held.bin");
        const std::unique_ptr<SimD2xx> first = make_sim_backend(config);
        set_d2xx_backend(make_sim_backend(config));
        FT_HANDLE held = nullptr;
        QCOMPARE(first->open(0, &held), FT_OK);
        const int refused = d2xx_opens_refused_in_use();
        FT_HANDLE second = nullptr;
        QCOMPARE(FT_Open(0, &second), FT_DEVICE_NOT_OPENED);
        QCOMPARE(d2xx_opens_refused_in_use(), refused + 1);
        QCOMPARE(first->close(held), FT_OK);
        QCOMPARE(FT_Open(0, &second), FT_OK);
        QCOMPARE(FT_Close(second), FT_OK);
        set_d2xx_backend(nullptr);
        // Without a storage file each backend has a programmer of its own.
        const std::unique_ptr<SimD2xx> a = make_sim_backend(SimConfig());
        const std::unique_ptr<SimD2xx> b = make_sim_backend(SimConfig());
        FT_HANDLE ha = nullptr;
        FT_HANDLE hb = nullptr;
        QCOMPARE(a->open(0, &ha), FT_OK);
        QCOMPARE(b->open(0, &hb), FT_OK);
    }

    // Opening meets what another backend stored since; what this one holds and nobody
    // else changed stays as it is.
    void an_open_meets_the_stored_memory()
    {
        const SimConfig config = stored("met.bin");
        const std::unique_ptr<SimD2xx> writer = make_sim_backend(config);
        const std::unique_ptr<SimD2xx> reader = make_sim_backend(config);
        writer->device(0)->state().status.hardware_version = 401;
        writer->device(0)->memory_changed();
        reader->device(0)->state().status.hardware_version = 109;
        FT_HANDLE h = nullptr;
        QCOMPARE(reader->open(0, &h), FT_OK);
        QCOMPARE(reader->device(0)->state().status.hardware_version, uint16_t(401));
        QCOMPARE(reader->close(h), FT_OK);

        reader->device(0)->state().status.hardware_version = 300;
        QCOMPARE(reader->open(0, &h), FT_OK);
        QCOMPARE(reader->device(0)->state().status.hardware_version, uint16_t(300));
    }
};

OMBREL_TEST_MAIN(TestSimSeveral)
#include "test_sim_several.moc"
