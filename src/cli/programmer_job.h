#pragma once

#include <QString>
#include <QStringList>

class CliContext;

// The programmer's main job from the command line: the download (which verifies what it
// stored) and the verification on its own. Both choose the offline options as the chip's
// options dialog would accept them (its defaults and the OFFLINE settings, or an options
// file), connect as the window does when the chip is chosen, load the program and make
// the offline record exactly as the window makes it.
struct JobInput {
    QString hex;      // the program, an Intel HEX file
    QString options;  // an options file; empty: the dialog's opening options
    QString voice;    // a voice data file; empty: none
    int channel_mode = 0; // verification: 0 all four channels, 2 the first and third, 1 the first
};

// Takes --hex, --options and --voice (and, with channels, --channels all|1,3|1) out of
// args. False, with the problem printed, when one is malformed, --hex is missing or
// something else is left.
bool take_job_arguments(CliContext &context, QStringList &args, bool channels, JobInput &input);

// Takes --name FILE out of args; false, with the problem printed, when it has no file.
bool take_path(CliContext &context, QStringList &args, const char *name, QString &path);

struct ChosenOptions;
// The options of the job as the chip's dialog would accept them, with the job's options
// and voice files; false, with every reason printed, when they are refused.
bool choose_job_options(CliContext &context, const JobInput &input, ChosenOptions &chosen);

struct ChipSettings;
// Whether the chosen flash options put the custom data into the chip's data area.
bool custom_data_area(const ChipSettings &chip, const ChosenOptions &chosen);

struct OfflineBuffers;
// The end of every download: the window's checks of the record the options made (status
// 2 when refused), then the record, the user data and the burn-count flag of buffers sent
// as the window sends them, the verification included.
int send_download(CliContext &context, OfflineBuffers &buffers, int channel_mode, bool custom_data_area);

// Exit status: 0 success, 1 the programmer, the link or a file failed, 2 an input was
// refused (options, voice or user-data file, the record's checks).
int run_download(CliContext &context, const JobInput &input);
int run_verify(CliContext &context, const JobInput &input);

// A command that runs job on its arguments (status 1 when they are malformed).
int run_job_command(CliContext &context, const QStringList &arguments, bool channels,
                    int (*job)(CliContext &, const JobInput &));
