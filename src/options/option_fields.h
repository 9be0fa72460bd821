#pragma once

#include <QString>

#include <cstdint>

// Readers for what an operator types into the option dialogs. Each is false for
// anything that is not exactly the expected form, so the dialog can name the field.

// 1 to max_digits hexadecimal digits, nothing else (no prefix, no spaces).
bool parse_hex_text(const QString &text, int max_digits, std::uint64_t &value);
bool parse_hex32(const QString &text, std::uint32_t &value);
// Decimal digits only, value at most max.
bool parse_decimal(const QString &text, std::uint64_t max, std::uint64_t &value);

// Burn-count limit: decimal, at most BURN_COUNT_MAX, the most the record's 16-bit field holds.
constexpr std::uint32_t BURN_COUNT_MAX = 0xFFFF;
bool parse_burn_count(const QString &text, std::uint32_t &count);

// Key of a file being encrypted: decimal, 10000..65535.
bool parse_file_key(const QString &text, std::uint32_t &key);
