#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Points HOME and the XDG folders at a fresh temporary directory before the
// application object exists, so no test touches a real user's settings.
class TestHome {
public:
    TestHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Like QTEST_MAIN, with a temporary HOME, the offscreen platform and the program's name.
#define OMBREL_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char *argv[])                                                                                 \
    {                                                                                                                \
        TestHome home;                                                                                               \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                     \
        QApplication app(argc, argv);                                                                                \
        QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));                                              \
        TestObject tc;                                                                                               \
        return QTest::qExec(&tc, argc, argv);                                                                        \
    }
