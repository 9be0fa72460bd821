#pragma once

#include <QString>
#include <QStringList>

// The program's start: its directory, the three user strings of "User.ini" (read and
// written back, otherwise unused), then the main dialog.
class CBrixToolApp {
public:
    // Returns the main dialog's result.
    int init_instance();

    QString program_dir;
    QStringList user_strings;
};
