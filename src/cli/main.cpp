#include <QCoreApplication>
#include <QTextStream>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/download_variant.h"
#include "config/file_messages.h"
#include "config/user_paths.h"

namespace {

// Asked for (--help) it is an answer and ends with 0; after a wrong command line, 2.
int usage(QTextStream &out, int status)
{
    out << "usage: ombrel-cli COMMAND [--chip NAME] [--lang zh|en] [--programmer sim|ftdi] [--trace FILE] [--stats] "
           "[options]\n\ncommands:\n";
    for (const CliCommand &command : cli_commands())
        out << "  " << command.usage << '\n';
    out.flush();
    return status;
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
        return usage(out, 2);
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))
        return usage(out, 0);
    if (!ensure_home_folder()) {
        out << "error: " << no_home_text(QCoreApplication::applicationDirPath()) << '\n';
        return 1;
    }
    const QString name = command_name(args.takeFirst(), args);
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
    return usage(out, 2);
}
