#pragma once

#include <QSettings>

#include <cstdint>

// The key of the encrypted program files: a number from FILE_KEY_MIN to FILE_KEY_MAX.
constexpr std::uint32_t FILE_KEY_MIN = 10000;
constexpr std::uint32_t FILE_KEY_MAX = 65535;

// A new key from a 32-bit random value, spread evenly over FILE_KEY_MIN..FILE_KEY_MAX.
inline std::uint32_t file_key_from_random(std::uint32_t x)
{
    return FILE_KEY_MIN + static_cast<std::uint32_t>((std::uint64_t{x} * 55536u) >> 32);
}

// The settings keep a key as 2k + 5 rather than the key itself.
inline std::uint32_t file_key_setting(std::uint32_t key)
{
    return 2 * key + 5;
}

// The key a stored value stands for. Values below 5 (nothing stored, or a cleared key)
// wrap to a number no file carries, so such a key opens nothing.
inline std::uint32_t file_key_from_setting(std::uint32_t value)
{
    return (value - 5u) / 2u;
}

// The key this host decrypts with: the one its key button stored in the settings.
inline std::uint32_t stored_file_key(const QSettings &conf)
{
    return file_key_from_setting(conf.value(QStringLiteral("OFFLINE/flash_self")).toUInt());
}
