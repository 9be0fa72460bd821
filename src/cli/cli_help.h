#pragma once

#include <QString>

struct CliCommand;

// ombrel-cli's own texts: the overview of --help (from which the build makes the manual
// page), a command's --help, and --version.
QString cli_overview();
QString cli_command_help(const CliCommand &command);
QString cli_version();
