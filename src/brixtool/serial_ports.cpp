/*
 * Builds the entries for the serial-port list. On Windows it reads the SERIALCOMM registry values,
 * keeps those named for Serial, VCom or VCP0 devices, and turns the number in each value's data
 * into a "COMn" entry. Elsewhere it takes the device paths that QSerialPortInfo lists. Both paths
 * stop at max_listed_ports.
 */
#include "brixtool/serial_ports.h"

#include <QSerialPortInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QList<int> registry_port_numbers(const QList<RegistryPort> &values)
{
    QList<int> numbers;
    for (const RegistryPort &value : values) {
        if (numbers.size() >= max_listed_ports)
            break;
        if (!value.value_name.contains(QLatin1String("Serial")) && !value.value_name.contains(QLatin1String("VCom")) &&
            !value.value_name.contains(QLatin1String("VCP0")))
            continue;
        // Drops the first three characters, the "COM" of "COM3", so that digits starts at the
        // number.
        const QString digits = value.data.mid(3);
        int length = 0;
        // Takes at most nine leading ASCII digits, so toInt cannot overflow: "COM12a" gives 12,
        // and "COMx" gives no number.
        while (length < digits.size() && length < 9 && digits[length].isDigit() && digits[length].unicode() < 128)
            ++length;
        if (length > 0)
            numbers << digits.left(length).toInt();
    }
    return numbers;
}

#ifdef Q_OS_WIN

namespace {

QList<RegistryPort> read_registry_ports()
{
    QList<RegistryPort> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        wchar_t data[256];
        DWORD name_length = 256;
        // One wchar_t is held back so that the terminator written after the data still fits when
        // the value fills the buffer.
        DWORD data_bytes = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, i, name, &name_length, nullptr, &type,
                                          reinterpret_cast<BYTE *>(data), &data_bytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        // A registry string need not end in a zero, so the returned byte count decides where the
        // data stops.
        data[data_bytes / sizeof(wchar_t)] = 0;
        values << RegistryPort{QString::fromWCharArray(name, int(name_length)), QString::fromWCharArray(data)};
    }
    RegCloseKey(key);
    return values;
}

} // namespace

QStringList system_port_entries()
{
    QStringList entries;
    for (int number : registry_port_numbers(read_registry_ports()))
        entries << QStringLiteral("COM%1").arg(number);
    return entries;
}

#else

QStringList system_port_entries()
{
    QStringList entries;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (entries.size() >= max_listed_ports)
            break;
        entries << info.systemLocation();
    }
    return entries;
}

#endif
