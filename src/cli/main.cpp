#include <QCoreApplication>
#include <QTextStream>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"

namespace {

int usage(QTextStream &out)
{
    out << "usage: ombrel-cli COMMAND [--chip NAME] [--lang zh|en] [--programmer sim|ftdi] [--trace FILE] [--stats] "
           "[options]\n\ncommands:\n";
    for (const CliCommand &command : cli_commands())
        out << "  " << command.usage << '\n';
    out.flush();
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage(out);
    const QString name = args.takeFirst();
    for (const CliCommand &command : cli_commands()) {
        if (command.name != name)
            continue;
        CliContext context(out);
        if (!context.take_common_options(args))
            return 1;
        const int code = command.run(context, args);
        context.print_stats_if_asked();
        return code;
    }
    return usage(out);
}
