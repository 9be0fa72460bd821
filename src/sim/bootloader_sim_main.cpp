// bootloader_sim: an emulated serial bootloader on a pseudo-terminal. Prints the path of the
// port to open (for BrixTool's bootloader dialog or brixtool-cli --port) and answers until
// it receives SIGINT or SIGTERM.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include <pthread.h>

#include "sim/bootloader_pty.h"

namespace {

bool parse_fault(const QString &name, BootFaultKind *kind)
{
    // Names must match exactly. On no match, kind is left unchanged.
    static const struct {
        const char *name;
        BootFaultKind kind;
    } kinds[] = {{"silence", BootFaultKind::silence}, {"crc", BootFaultKind::crc},
                 {"short", BootFaultKind::short_reply}, {"garbage", BootFaultKind::garbage},
                 {"vanish", BootFaultKind::vanish}};
    for (const auto &k : kinds)
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Emulated serial bootloader on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption fault({QStringLiteral("fault")},
                                   QStringLiteral("One fault: silence, crc, short, garbage or vanish."),
                                   QStringLiteral("kind"));
    const QCommandLineOption at({QStringLiteral("at")},
                                QStringLiteral("The fault fires at the n-th reply (vanish: received byte), default 1."),
                                QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption idle({QStringLiteral("idle-ms")},
                                  QStringLiteral("Silence after which a half-received frame is dropped (1000)."),
                                  QStringLiteral("ms"), QStringLiteral("1000"));
    parser.addOptions({fault, at, idle});
    parser.process(app);

    BootFault chosen;
    // Without --fault, chosen.kind stays none, and --at is still parsed and checked.
    if (parser.isSet(fault) && !parse_fault(parser.value(fault), &chosen.kind)) {
        std::fprintf(stderr, "--fault takes silence, crc, short, garbage or vanish\n");
        return 2;
    }
    bool at_ok = false;
    bool idle_ok = false;
    chosen.at = parser.value(at).toLongLong(&at_ok);
    const int64_t idle_ms = parser.value(idle).toLongLong(&idle_ok);
    // at must be at least 1, so a vanish set from the command line never fires at once.
    if (!at_ok || chosen.at < 1 || !idle_ok || idle_ms < 1) {
        std::fprintf(stderr, "--at and --idle-ms take positive numbers\n");
        return 2;
    }

    // The answering thread must not take the signals that end the program.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // The mask is set before the answering thread starts, so that thread inherits it and the
    // signals wait for sigwait in this thread.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    BootloaderPty pty;
    // The device is set up before start, while no answering thread exists yet.
    pty.with_device([&](BootloaderDevice &device) {
        device.set_idle_ms(idle_ms);
        device.set_fault(chosen);
    });
    QString problem;
    if (!pty.start(&problem)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    std::printf("%s\n", qPrintable(pty.slave_path()));
    // Flushing sends the path out at once when stdout is a pipe.
    std::fflush(stdout);
    int signal_number = 0;
    // Blocks until SIGINT or SIGTERM, then stops the thread and closes the pty before exit.
    sigwait(&stop_signals, &signal_number);
    pty.stop();
    return 0;
}
