#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "config/program_files.h"

class QDialog;
class QSettings;
class QWidget;

// Drives a dialog headlessly: answers its message boxes, remembers their texts, and fills
// widgets from "objectName=value;..." (check boxes 1/0 by clicking, combo boxes "#index",
// line and text edits their text).
class DialogDriver {
public:
    DialogDriver();
    ~DialogDriver();

    // The program's files in English, with an empty user configuration.
    ProgramFiles &files() { return m_files; }
    QSettings *conf() const { return &m_files.user_conf(); }
    QString text(const QString &key) const;

    QStringList messages;
    bool fill(QWidget *dialog, const QString &setup);
    static void press(QWidget *dialog, const char *button);

private:
    ProgramFiles m_files;
};
