#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct ChipFamily;

// What an imported configuration package holds, one line each, as the import prints it:
// the heading, the file, the program's range and check number, then one line per option
// the record carries (standard layout of the family's options dialog).
struct PackageSummaryInput {
    const unsigned char *record = nullptr; // the package's record, at least 300 bytes
    bool burn_times_add = false;
    QString file_name;
    std::uint32_t start_address = 0;
    std::uint32_t end_address = 0;
    std::uint16_t crc16 = 0;
};

QStringList package_summary(const PackageSummaryInput &in, const ChipFamily &family);

// The same lines without the import's heading: the file, the program's range and check
// number, and the options. Also what is told of a decrypted file.
QStringList program_summary(const PackageSummaryInput &in, const ChipFamily &family);
