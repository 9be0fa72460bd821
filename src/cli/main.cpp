/*
 * Entry point of the command-line tool. Overview, help and version are answered before any home
 * folder is needed. Otherwise the first word and its flags name the command, the common options
 * are taken, and the command runs with a context whose finish shapes the status: 2 for no
 * arguments or an unknown command, 1 when the home folder or common options fail, otherwise the
 * command's own status.
 */
#include <QCoreApplication>
#include <QTextStream>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/cli_help.h"
#include "cli/download_variant.h"
#include "config/file_messages.h"
#include "config/user_paths.h"

namespace {

bool asks_for_help(const QStringList &args)
{
    // Looks anywhere after the command name, so "verify --hex a.hex -h" still shows verify's help.
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

} // namespace

// Asked for, help is an answer and ends with 0; after a wrong command line, 2.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
    QStringList args = QCoreApplication::arguments().mid(1);
    // No command at all counts as a wrong command line, so the overview ends with 2 rather than 0.
    if (args.isEmpty()) {
        out << cli_overview();
        return 2;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << cli_overview();
        return 0;
    }
    if (args.first() == QLatin1String("--version")) {
        out << cli_version();
        return 0;
    }
    // takeFirst removes the command word, so only the command's own arguments remain. command_name
    // reads them without taking anything.
    const QString name = command_name(args.takeFirst(), args);
    const CliCommand *command = find_cli_command(name);
    if (!command) {
        out << cli_overview();
        err << "error: unknown command \"" << name << "\"\n";
        return 2;
    }
    // Help is checked before the home folder, so it works even when that folder cannot be made.
    if (asks_for_help(args)) {
        out << cli_command_help(*command);
        return 0;
    }
    if (!ensure_home_folder()) {
        out << "error: " << no_home_text(QCoreApplication::applicationDirPath()) << '\n';
        return 1;
    }
    CliContext context(out, err, name);
    // The common options are removed first, and what remains in args is what the command itself
    // must accept.
    if (!context.take_common_options(args))
        return context.finish(1);
    return context.finish(command->run(context, args));
}
