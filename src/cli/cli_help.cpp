/*
 * Builds the three texts ombrel-cli prints for help and version: the general overview, one
 * command's help, and the version line. The overview lists every registered command's usage line,
 * sorted by name. It then adds the shared blocks of common options, exit statuses and environment
 * variables, which are kept as fixed strings. A command's own help repeats its usage line and adds
 * its optional help text. It then adds the same options and exit statuses, but not the environment
 * block.
 */
#include "cli/cli_help.h"

#include <algorithm>

#include "cli/cli_commands.h"

namespace {

// Shared by both help texts so they always list the same options. These are plain char arrays
// wrapped with QLatin1String where they are used, so their text is read as Latin-1.
const char common_options[] =
    "Common options:\n"
    "  --chip NAME         the chip model (default: the chip chosen last in the window)\n"
    "  --lang zh|en        the language of the messages\n"
    "  --programmer KIND   sim (the emulator) or ftdi (real programmers), each optionally\n"
    "                      followed by :serial=SERIAL or :bus=B,address=A to use one of\n"
    "                      several attached programmers (see the list command);\n"
    "                      default: OMBREL_PROGRAMMER, else ftdi\n"
    "  --trace FILE        one line per USB call of this run, into a fresh FILE\n"
    "  --stats             end with the link's figures\n"
    "  --json FILE         write the JSON report of the run to FILE; - writes it to\n"
    "                      standard output and the messages to standard error\n"
    "  --help              the command's own help\n";

// These numbers must agree with what the commands return, such as the REFUSED value 2 in the
// decrypt command.
const char exit_statuses[] =
    "Exit status:\n"
    "  0  the command succeeded\n"
    "  1  the programmer, the link or a file failed it, the programmer asked for is not\n"
    "     attached, or the command line is malformed\n"
    "  2  an input was refused before anything was sent\n"
    "  3  the programmer is in use by another program\n";

// Only the overview prints this block.
const char environment[] =
    "Environment:\n"
    "  OMBREL_PROGRAMMER   the backend when --programmer is not given\n"
    "  OMBREL_SIM          the emulator's settings file\n"
    "  OMBREL_USB_IDS      more USB bridges to look for, VVVV:PPPP[:CHANNELS]\n"
    "  OMBREL_TRACE        one line per USB call, as --trace\n";

} // namespace

QString cli_overview()
{
    QString text = QStringLiteral("usage: ombrel-cli COMMAND [common options] [options]\n"
                                  "       ombrel-cli COMMAND --help\n"
                                  "       ombrel-cli --version\n\n"
                                  "Drives the Ombrel production programmer from a shell: the download, the "
                                  "verification and the maintenance\nof the window, without it.\n\n"
                                  "Commands:\n");
    // A copy of the command list, so sorting it leaves the registry's own order untouched.
    QList<CliCommand> commands = cli_commands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand &a, const CliCommand &b) { return a.name < b.name; });
    for (const CliCommand &command : commands)
        text += QStringLiteral("  ") + command.usage + QLatin1Char('\n');
    return text + QLatin1Char('\n') + QLatin1String(common_options) + QLatin1Char('\n') +
           QLatin1String(exit_statuses) + QLatin1Char('\n') + QLatin1String(environment);
}

QString cli_command_help(const CliCommand &command)
{
    QString text = QStringLiteral("usage: ombrel-cli ") + command.usage + QLatin1Char('\n');
    // A command registered without help text gets just its usage line before the shared blocks.
    if (!command.help.isEmpty())
        text += QLatin1Char('\n') + command.help + QLatin1Char('\n');
    return text + QLatin1Char('\n') + QLatin1String(common_options) + QLatin1Char('\n') +
           QLatin1String(exit_statuses);
}

QString cli_version()
{
    // OMBREL_VERSION must expand to a string literal, because it is joined to the neighbouring
    // literals at compile time.
    return QStringLiteral("ombrel-cli " OMBREL_VERSION "\n");
}
