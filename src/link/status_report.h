#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The 16-byte record that follows the ACK of the status query, big-endian fields.
struct StatusRecord {
    uint16_t vpp1 = 0;
    uint16_t vpp2 = 0;
    uint16_t vpp3 = 0;
    uint16_t vdd = 0;
    uint16_t firmware_version = 0;
    uint8_t temperature_integer = 0;  // signed degrees
    uint8_t temperature_fraction = 0; // 1/256 degree
    uint16_t hardware_version = 0;
    uint8_t vpp_fault = 0;
    uint8_t firmware_kind = 0;
};

constexpr int STATUS_RECORD_SIZE = 16;
constexpr uint8_t VPP_FAULTY = 0xFE;
constexpr uint16_t HARDWARE_VERSION_NOT_SET = 0xFFFF;

StatusRecord parse_status_record(const unsigned char (&bytes)[STATUS_RECORD_SIZE]);

// "4.12_01": major.minor with two minor digits, then the firmware kind byte.
QString firmware_version_text(uint16_t value, uint8_t kind);
// Hundredths of a volt as volts with one decimal, rounded half up: 1235 gives "12.4V".
QString volts_text(uint16_t hundredths);
// "v1.09"; empty when the version is not set.
QString hardware_version_text(uint16_t value);
// Truncated to tenths, e.g. "25.5℃"; below zero with a minus sign ("-1.5℃") unless the
// tenths show nothing ("0.0℃").
QString temperature_text(uint8_t integer_byte, uint8_t fraction_byte);
