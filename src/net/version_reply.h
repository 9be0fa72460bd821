#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Largest version description or update description the program reads.
constexpr qint64 DESCRIPTION_LIMIT = 1024 * 1024;

// What the burn-file service says about a version: the program's file name, the chip it is
// for and the calibration settings the download presets.
struct VersionReply {
    int version = 0;
    QString file_name;
    QString driver_name;
    QString chip_code; // the chip model name
    QString result;
    bool temp_calibration = false;
    std::uint32_t temp_address = 0;
    bool fre_calibration = false;
    std::uint32_t fre_address = 0;
    bool precision = false;
    double accuracy = 0;
    bool encrypt_burn = false;
};

enum class VersionReplyProblem {
    none,
    unreadable, // not a JSON object, or no boolean "success"
    refused,    // "success" is false: the account may not have this version
    address,    // a calibration address that is not hexadecimal text
};

// Reads a version reply (UTF-8 JSON). Flags may come as booleans, numbers or the texts
// "true"/"false"/"1"/"0"; a calibration address as hexadecimal text (1 to 8 digits, case
// does not matter) or as a number, and only an address whose calibration is on is
// checked. Fields the reply lacks read as off, 0 or empty.
VersionReplyProblem parse_version_reply(const QByteArray &body, VersionReply &out);
