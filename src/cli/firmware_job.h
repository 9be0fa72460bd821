#pragma once

#include <QString>

class CliContext;

// The programmer's full firmware update from the command line, as the window's menu entry
// runs it: connect first (the header's size follows the firmware version the connection
// learns, and the connection prints the programmer's report), then the family firmware of
// the chosen chip and the main firmware from the files in firmware_dir (empty: the
// Firmware folder beside the program). Returns the exit status of connect.
int run_firmware_update(CliContext &context, const QString &firmware_dir);
