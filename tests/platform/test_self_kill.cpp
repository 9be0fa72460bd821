#include <QProcess>

#include "support/test_home.h"

class TestSelfKill : public QObject {
    Q_OBJECT
private:
    static QString probe() { return QCoreApplication::applicationDirPath() + "/self_kill_probe"; }

private slots:
    void a_hanging_process_is_ended()
    {
        QProcess p;
        p.start(probe(), {"hang", "0"});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }

    void a_process_that_ends_by_itself_keeps_its_exit_code()
    {
        QProcess p;
        p.start(probe(), {"exit", "5000"});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 3);
    }

    void the_watcher_keeps_no_descriptor_of_the_program()
    {
        // Were the device still held, the probe would wait for it until the watcher ends
        // the probe after its grace time.
        QProcess p;
        p.start(probe(), {"descriptors", "20000"});
        QVERIFY(p.waitForFinished(40000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 3);
    }
};

OMBREL_TEST_MAIN(TestSelfKill)
#include "test_self_kill.moc"
