#pragma once

#include <QString>

#include "config/catalogue_check.h"
#include "platform/regular_file.h"

class Texts;

// What the operator reads when a file could not be taken: each problem has its own text,
// naming the file, and the system's reason where there is one. limit: the most bytes the
// file may hold, named when it was too large.
QString file_problem_text(const Texts &texts, const FileRead &read, const QString &path, qint64 limit);

// Why the chip catalogue at path cannot be used; empty when it can.
QString catalogue_problem_text(const Texts &texts, const CatalogueCheck &check, const QString &path);

// The refusal to start without a home folder, in both languages, since the chosen language
// is kept in the home folder.
QString no_home_text(const QString &program_dir);
