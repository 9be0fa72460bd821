#pragma once

#include <QString>

#include "platform/regular_file.h"

// Far above any catalogue of this programmer's chips.
constexpr qint64 CATALOGUE_LIMIT = 16 * 1024 * 1024;

// Why a chip catalogue cannot be used as it stands. QSettings reads a damaged INI file
// without a word: one unbalanced quote swallows every group after it, and a file in another
// encoding or of random bytes reads as no chips at all.
enum class CatalogueDamage {
    none,
    file,         // missing, not a regular file, unreadable or far too large
    not_text,     // not UTF-8 text
    not_ini,      // QSettings reports a format or access error
    no_chips,     // no chip group at all
    hidden_chips, // fewer groups read than the text declares
};

struct CatalogueCheck {
    CatalogueDamage damage = CatalogueDamage::none;
    FileRead file;          // the file problem, for CatalogueDamage::file
    int groups_read = 0;    // groups QSettings gives
    int groups_written = 0; // group headers in the text
};

CatalogueCheck check_catalogue(const QString &path);
