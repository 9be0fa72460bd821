#pragma once

#include <QString>

#include <cstdint>

// The addresses of the burn-file and update services. A setting names a server as host
// and path; the request is the setting behind "http://" and the service's own part.
//
// A setting that carries its own scheme ("http://" or "https://") is used as it stands,
// so that a site can keep its accounts off plain HTTP.
QString server_address(const QString &setting);

// A value inside a query: letters, digits and "-._~" go out as they are, everything else
// (separators of the query, spaces, non-ASCII letters as UTF-8) percent-encoded, so that a
// value can never end its parameter or start another.
QString query_value(const QString &value);

// The version description of a burn file: versionId, account, password, then the request
// counter as a bare parameter so that no cache answers.
QString version_url(const QString &setting, int version_id, const QString &account, const QString &password,
                    int counter);

// The burn file itself. The doubled "&" after the version ID is what servers have always
// received and stays.
QString burn_file_url(const QString &setting, const QString &account, const QString &password, int version_id,
                      int burn_count, const QString &chip_code, bool english, const QString &unique_tag,
                      int counter);

// The update description, and a program file of the update folder.
QString update_description_url(const QString &setting, int counter);
QString update_program_url(const QString &setting, const QString &file_name, int counter);

// Six characters from the C runtime's sequence seeded with seed: a capital, a small
// letter or one of the 26 characters from '0', each chosen by the sequence.
QString unique_tag(std::uint32_t seed);
