#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CliContext;
struct ChosenOptions;
struct Package;

// What the package and encrypted-file commands share: the program loaded as the file menu
// loads it, a package read and checked as the import reads it, and the key of an
// encrypted file. Functions returning int return the exit status, 0 when the command may
// go on.

// What a command that makes a file from a program does first, without a programmer: the
// program (--hex), the options (--options, and --voice when voice is offered) as the
// chip's dialog would accept them, the file to write (--out). Then the program is loaded
// into the worker's image. Nothing else may be left in args.
int prepare_file_job(CliContext &context, QStringList &args, bool voice, QString &out, ChosenOptions &chosen);

// The package at path, checked against itself and the catalogue: 1 when the file cannot be
// opened, 2 when it is refused; the reason printed.
int read_cli_package(CliContext &context, const QString &path, Package &out);

// --key K out of args, a key the options dialog would take; without one, required false,
// the key this host's key button stored. 2, with the dialog's message, for another number.
int take_file_key(CliContext &context, QStringList &args, bool required, std::uint32_t &key);

// The single file a command names after its options; false, with the problem printed,
// when there is none or more is left.
bool take_single_file(CliContext &context, QStringList &args, const QString &what, QString &path);
