// brixtool-cli: the bootloader commands of BrixTool's bootloader dialog from a shell, for
// production lines and scripts. Exit status 0 only when the command succeeded.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "brixtool/boot_commands.h"
#include "brixtool/cserial.h"
#include "brixtool/file_operate.h"
#include "brixtool/file_report.h"

namespace {

// Printed for --help and after every command-line error; the sector range 0 to 242 matches
// sector_count - 1.
const char usage[] =
    "usage: brixtool-cli --port PATH COMMAND\n"
    "       brixtool-cli --version\n"
    "\n"
    "Runs one command of a chip's serial bootloader (256000 baud, 8N1) and prints its answer.\n"
    "\n"
    "Commands:\n"
    "  connect\n"
    "  protect wp0|wp1|rp0|rp1|rp2\n"
    "  erase SECTOR_INDEX                  (0 to 242)\n"
    "  read ADDR --mode word|half|byte     (ADDR hexadecimal)\n"
    "  write ADDR VALUE --mode word|half|byte\n"
    "  download FILE.hex\n"
    "  read-all --out FILE.bin\n"
    "\n"
    "Exit status:\n"
    "  0  the command succeeded\n"
    "  1  the command failed\n"
    "  2  the command line is wrong\n";

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Trimming drops the trailing \r\n of the bootloader messages, so each prints as one line.
QString line_of(const QString &message)
{
    return message.trimmed();
}

// Command failures go to stderr with exit status 1; usage_error gives 2.
int fail(const QString &message)
{
    err() << "error: " << line_of(message) << Qt::endl;
    return 1;
}

int usage_error(const QString &problem)
{
    err() << problem << '\n' << usage;
    err().flush();
    return 2;
}

// The names follow the enum's order, so the list index is the Mode value: half gives 1,
// boot::Mode::half_word.
bool parse_mode(const QString &text, boot::Mode *mode)
{
    const QStringList names = {QStringLiteral("word"), QStringLiteral("half"), QStringLiteral("byte")};
    const int index = names.indexOf(text);
    if (index < 0)
        return false;
    *mode = static_cast<boot::Mode>(index);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(OMBREL_VERSION));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port({QStringLiteral("port")}, QStringLiteral("Serial port (path or name)."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption mode_option({QStringLiteral("mode")}, QStringLiteral("word, half or byte."),
                                         QStringLiteral("MODE"));
    const QCommandLineOption out_option({QStringLiteral("out")}, QStringLiteral("File for read-all."),
                                        QStringLiteral("FILE"));
    parser.addOptions({port, mode_option, out_option});
    // parse only reports unknown options, so help and version are checked by hand and the
    // program's own usage text is printed.
    if (!parser.parse(QCoreApplication::arguments()))
        return usage_error(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        out() << usage;
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out() << "brixtool-cli " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    if (!parser.isSet(port) || args.isEmpty())
        return usage_error(QStringLiteral("--port and a command are needed"));
    const QString command = args[0];

    std::function<BootReport(CSerial &)> run;
    // Each branch checks the exact argument count and builds run, a call that needs only the open
    // port; all parsing, file loading and address checks happen before the port is opened.
    if (command == QLatin1String("connect") && args.size() == 1) {
        run = boot_connect;
    } else if (command == QLatin1String("protect") && args.size() == 2) {
        // The names keep the order of protect_commands, so the index selects the matching entry.
        const QStringList names = {QStringLiteral("wp0"), QStringLiteral("wp1"), QStringLiteral("rp0"),
                                   QStringLiteral("rp1"), QStringLiteral("rp2")};
        const int index = names.indexOf(args[1]);
        if (index < 0)
            return usage_error(QStringLiteral("protect takes wp0, wp1, rp0, rp1 or rp2"));
        run = [index](CSerial &s) { return boot_protect(s, boot::protect_commands().at(size_t(index))); };
    } else if (command == QLatin1String("erase") && args.size() == 2) {
        bool ok = false;
        const int index = args[1].toInt(&ok);
        // With 240 program sectors and 0x600 / 512 = 3 NVR sectors, 242 is the last index
        // accepted; index 240 erases at nvr_start.
        if (!ok || index < 0 || index >= boot::sector_count)
            return usage_error(QStringLiteral("erase takes a sector index from 0 to %1").arg(boot::sector_count - 1));
        run = [index](CSerial &s) { return boot_erase(s, boot::sector_address(index)); };
    } else if ((command == QLatin1String("read") && args.size() == 2) ||
               (command == QLatin1String("write") && args.size() == 3)) {
        boot::Mode mode = boot::Mode::word;
        // --mode has no default: without it parser.value is empty and the command line is refused.
        if (!parse_mode(parser.value(mode_option), &mode))
            return usage_error(QStringLiteral("--mode takes word, half or byte"));
        uint32_t address = 0;
        // A bad address is a command failure (status 1), not a usage error.
        if (!boot::parse_hex(args[1], 8, &address))
            return fail(QStringLiteral("地址错误\r\n"));
        const QString problem = boot::address_problem(address, mode);
        if (!problem.isEmpty())
            return fail(problem);
        if (command == QLatin1String("read")) {
            run = [address, mode](CSerial &s) { return boot_read(s, address, mode); };
        } else {
            uint32_t value = 0;
            // The value may have as many digits as the mode holds: in half mode 1234 passes and
            // 12345 is refused.
            if (!boot::parse_hex(args[2], boot::value_digits(mode), &value))
                return fail(QStringLiteral("数据错误\r\n"));
            run = [address, mode, value](CSerial &s) { return boot_write(s, address, mode, value); };
        }
    } else if (command == QLatin1String("download") && args.size() == 2) {
        FileOperate file;
        // A name that is_hex_file_name rejects is reported as a format error without being read.
        const int result = is_hex_file_name(args[1]) ? file.read_file(args[1]) : int(FileOperate::format_error);
        if (result != FileOperate::success)
            return fail(load_report(file, result).constFirst().text);
        if (!file.program.loaded())
            return fail(QStringLiteral("请先打开文件"));
        // Only the bytes before file.program.end are sent.
        const QByteArray program = file.program.bytes.left(int(file.program.end));
        run = [program](CSerial &s) {
            QElapsedTimer clock;
            clock.start();
            // shown is captured by reference; it lives in this call, which lasts through the whole
            // boot_download.
            int shown = -1;
            return boot_download(s, program, DownloadPacing(), [&](int sent, int total) {
                // sent * 10 is done in 64 bits so a large image cannot overflow. A line is printed
                // only when the tenth changes, so about one line appears per tenth of the
                // download.
                const int tenth = int(int64_t(sent) * 10 / total);
                if (tenth == shown)
                    return;
                shown = tenth;
                err() << QStringLiteral("%1 of %2 bytes, %3 s left").arg(sent).arg(total).arg(
                             remaining_seconds(sent, total, clock.elapsed()))
                      << Qt::endl;
            });
        };
    } else if (command == QLatin1String("read-all") && args.size() == 1) {
        // --out is checked before the port is opened, but the file is written only after the
        // command succeeded.
        if (!parser.isSet(out_option))
            return usage_error(QStringLiteral("read-all needs --out FILE"));
        run = boot_read_all;
    } else {
        return usage_error(QStringLiteral("unknown command or wrong number of arguments: %1").arg(args.join(QLatin1Char(' '))));
    }

    CSerial serial;
    const BootReport report = boot_on_port(serial, parser.value(port), run);
    if (!report.ok)
        return fail(report.port_failed ? report.message + QLatin1Char(' ') + serial.error_text : report.message);
    if (command == QLatin1String("read-all")) {
        QFile file(parser.value(out_option));
        // A short write or a failed flush counts as failure, so exit status 0 means every received
        // byte reached the file.
        if (!file.open(QIODevice::WriteOnly) || file.write(report.data) != report.data.size() || !file.flush())
            return fail(QStringLiteral("cannot write %1").arg(parser.value(out_option)));
    }
    // On success the trimmed message goes to stdout; read also prints the field's new text on a
    // second line.
    out() << line_of(report.message) << '\n';
    if (command == QLatin1String("read"))
        out() << report.value << '\n';
    out().flush();
    return 0;
}
