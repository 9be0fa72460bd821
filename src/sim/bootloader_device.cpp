/*
 * Emulates the device side of the serial bootloader. receive() passes each host byte through a
 * three-state machine (frame, download header, download data) and returns the replies gathered in
 * m_output. on_frame handles a complete frame: it checks the CRC, then acts on the function code
 * against the program and NVR byte arrays, and a download start moves the machine into the two
 * download states. Every reply goes through reply(), which counts it and applies a pending fault
 * once. idle_check, called at the start of each receive, drops a half-received frame after the
 * idle time.
 */
#include "sim/bootloader_device.h"

#include "platform/crc16.h"

namespace {

// ADDRESS opens every request and every reply, OK is the second byte of a success reply, and the
// E_ codes go in the second byte of a five-byte error reply.
constexpr uint8_t ADDRESS = 1;
constexpr uint8_t OK = 2;
constexpr uint8_t E_FUNCTION = 1;
constexpr uint8_t E_CRC = 3;
constexpr uint8_t E_RANGE = 4;
constexpr uint8_t E_NOT_ERASED = 7;
constexpr uint8_t E_PROTECTED = 8;

// Whole frame length by function code, CRC included; 0 for an unknown code.
int frame_length(uint8_t fc)
{
    // Each length is address, function code and two CRC bytes plus the fields: connect and read
    // all 4, protection +2 = 6, erase and download start +4 address = 8, read +address and mode =
    // 9, write +address, mode and four data bytes = 13.
    switch (fc) {
    case 0x02:
    case 0x11:
        return 4;
    case 0x03:
        return 6;
    case 0x04:
    case 0x10:
        return 8;
    case 0x05:
        return 9;
    case 0x06:
        return 13;
    default:
        return 0;
    }
}

// The caller must have at least four bytes from i; they are joined high byte first.
uint32_t be32(const QByteArray &b, int i)
{
    return uint32_t(uint8_t(b[i])) << 24 | uint32_t(uint8_t(b[i + 1])) << 16 | uint32_t(uint8_t(b[i + 2])) << 8 |
           uint8_t(b[i + 3]);
}

void append_crc(QByteArray &b)
{
    // The CRC covers every byte already in b and is appended high byte first, so crc_ok accepts
    // the result.
    const uint16_t crc = crc16_modbus(reinterpret_cast<const unsigned char *>(b.constData()), size_t(b.size()));
    b.append(char(crc >> 8));
    b.append(char(crc & 0xFF));
}

bool crc_ok(const QByteArray &b)
{
    // The frame needs at least two bytes. For a 4-byte connect frame the CRC of bytes 0..1 is
    // compared with bytes 2 and 3.
    const int n = b.size() - 2;
    const uint16_t crc = crc16_modbus(reinterpret_cast<const unsigned char *>(b.constData()), size_t(n));
    return uint8_t(b[n]) == (crc >> 8) && uint8_t(b[n + 1]) == (crc & 0xFF);
}

int unit_size(uint8_t mode)
{
    // Any mode other than 0 or 1 gives 1 byte, so callers check mode <= 2 before relying on it.
    return mode == 0 ? 4 : mode == 1 ? 2 : 1;
}

} // namespace

// Both areas start filled with 0xFF, the erased state that writes require.
BootloaderDevice::BootloaderDevice() : m_program(int(program_size), char(0xFF)), m_nvr(int(nvr_size), char(0xFF)) {}

void BootloaderDevice::set_fault(BootFault fault)
{
    // Clearing both triggers first means a new fault replaces any pending one.
    m_fault = fault;
    m_fault_reply = 0;
    m_vanish_after = -1;
    // The vanish count is in received bytes, not replies, and at <= 0 fires at once. The other
    // kinds fire at m_replies + at, so at 1 is the next reply.
    if (fault.kind == BootFaultKind::vanish && fault.at <= 0)
        m_vanished = true;
    else if (fault.kind == BootFaultKind::vanish)
        m_vanish_after = m_received.size() + fault.at;
    else if (fault.kind != BootFaultKind::none)
        m_fault_reply = m_replies + fault.at;
}

uint8_t *BootloaderDevice::at(uint32_t address, uint32_t n)
{
    // The whole range [address, address + n) must lie inside one area, and the test is written
    // with subtractions so address + n cannot overflow. Example: 0x0801DFFE with n = 4 has only 2
    // bytes left in the program area, so the result is nullptr.
    if (address >= program_start && address - program_start < program_size &&
        n <= program_size - (address - program_start))
        return reinterpret_cast<uint8_t *>(m_program.data()) + (address - program_start);
    if (address >= nvr_start && address - nvr_start < nvr_size && n <= nvr_size - (address - nvr_start))
        return reinterpret_cast<uint8_t *>(m_nvr.data()) + (address - nvr_start);
    return nullptr;
}

uint8_t BootloaderDevice::byte_at(uint32_t address) const
{
    // A const_cast lets this reuse at(), which only returns a pointer here and changes nothing.
    uint8_t *p = const_cast<BootloaderDevice *>(this)->at(address, 1);
    return p ? *p : 0xFF;
}

void BootloaderDevice::put(uint32_t address, const QByteArray &bytes)
{
    // When the bytes do not fit one area, nothing is written.
    if (uint8_t *p = at(address, uint32_t(bytes.size())))
        std::copy(bytes.constBegin(), bytes.constEnd(), p);
}

QByteArray BootloaderDevice::receive(const QByteArray &bytes, int64_t now_ms)
{
    // Checking idle first drops a stale partial frame left over from before a silent gap, so the
    // new bytes start a fresh frame.
    idle_check(now_ms);
    m_output.clear();
    for (const char c : bytes) {
        // After a vanish, later bytes are neither recorded nor answered.
        if (m_vanished)
            break;
        m_received.append(c);
        m_last_byte_ms = now_ms;
        // The byte that triggers the vanish is counted in m_received but is not processed.
        if (m_vanish_after >= 0 && m_received.size() >= m_vanish_after) {
            m_vanished = true;
            break;
        }
        switch (m_state) {
        case State::frame:
            // Noise is skipped only while no frame has started.
            if (m_frame.isEmpty() && uint8_t(c) != ADDRESS)
                break;
            m_frame.append(c);
            // An unknown function code is answered as soon as its second byte arrives. m_fc is set
            // first so that the error reply echoes it.
            if (m_frame.size() == 2 && frame_length(uint8_t(c)) == 0) {
                m_fc = uint8_t(c);
                m_frame.clear();
                error(E_FUNCTION);
            } else if (m_frame.size() >= 2 && m_frame.size() == frame_length(uint8_t(m_frame[1]))) {
                // m_frame is emptied before on_frame runs because a download start switches to
                // download_header, which appends to m_frame from its first byte.
                const QByteArray frame = m_frame;
                m_frame.clear();
                on_frame(frame);
            }
            break;
        case State::download_header:
            m_frame.append(c);
            if (m_frame.size() == 6)
                on_download_header();
            break;
        case State::download_data:
            m_frame.append(c);
            // The download completes at 6 header bytes + n data bytes + 2 CRC bytes, and one CRC
            // covers header and data together.
            if (uint32_t(m_frame.size()) == 6 + m_download_size + 2)
                on_download_end();
            break;
        }
    }
    return m_output;
}

int64_t BootloaderDevice::idle_check(int64_t now_ms)
{
    if (idle())
        return -1;
    // Example: last byte at 5000 ms and idle 1000 ms. At 5400 ms this returns 600; at 6000 ms the
    // partial frame is dropped.
    const int64_t left = m_last_byte_ms + m_idle_ms - now_ms;
    if (left > 0)
        return left;
    m_state = State::frame;
    m_frame.clear();
    return -1;
}

void BootloaderDevice::reply(const QByteArray &bytes)
{
    // The counter also advances for faulted and silenced replies, so fault numbering stays
    // relative to every reply.
    ++m_replies;
    if (m_replies != m_fault_reply) {
        m_output.append(bytes);
        return;
    }
    // Each fault fires only once.
    m_fault_reply = 0;
    switch (m_fault.kind) {
    case BootFaultKind::crc: {
        QByteArray bad = bytes;
        bad[bad.size() - 1] = char(~uint8_t(bad[bad.size() - 1]));
        m_output.append(bad);
        return;
    }
    case BootFaultKind::short_reply:
        m_output.append(bytes.left(bytes.size() - 1));
        return;
    case BootFaultKind::garbage:
        m_output.append(QByteArray::fromHex("a55ac33c96"));
        return;
    // Silence, and any other kind, sends nothing, but the reply has already been counted.
    default: // silence
        return;
    }
}

void BootloaderDevice::ok(const QByteArray &payload)
{
    QByteArray r;
    r.append(char(ADDRESS));
    r.append(char(OK));
    r.append(payload);
    append_crc(r);
    reply(r);
}

void BootloaderDevice::error(uint8_t code)
{
    QByteArray r;
    r.append(char(ADDRESS));
    r.append(char(code));
    // The function code is echoed from m_fc, so callers must set it before calling error.
    r.append(char(m_fc));
    append_crc(r);
    reply(r);
}

uint8_t BootloaderDevice::check_write(uint32_t address, uint32_t n) const
{
    // Protection is tested before range, so a protected device answers 8 even for a bad address. A
    // result of 0 means the write is allowed.
    if (m_write_protection || m_read_protection == 2)
        return E_PROTECTED;
    return const_cast<BootloaderDevice *>(this)->at(address, n) ? 0 : E_RANGE;
}

void BootloaderDevice::on_frame(const QByteArray &frame)
{
    // m_fc is set before the CRC check so that a CRC error also echoes the function code.
    m_fc = uint8_t(frame[1]);
    if (!crc_ok(frame)) {
        error(E_CRC);
        return;
    }
    switch (m_fc) {
    case 0x02:
        ok();
        return;
    case 0x03: {
        const uint8_t kind = uint8_t(frame[2]);
        const uint8_t level = uint8_t(frame[3]);
        // The kind is in frame[2] and the level in frame[3]. Read level 3 is stored as internal
        // level 2, which refuses every later protection change.
        const bool write = kind == 0x22 && level <= 1;
        const bool read = kind == 0x11 && (level <= 1 || level == 3);
        if (!write && !read) {
            error(E_RANGE);
        } else if (m_read_protection == 2) {
            error(E_PROTECTED);
        } else if (write) {
            m_write_protection = level;
            ok();
        } else {
            // Only a change from level 1 to 0 erases, and only the program area; the NVR area is
            // kept.
            if (m_read_protection == 1 && level == 0)
                m_program.fill(char(0xFF));
            m_read_protection = level == 3 ? 2 : level;
            ok();
        }
        return;
    }
    case 0x04: {
        const uint32_t address = be32(frame, 2);
        const uint8_t refused = check_write(address, sector_size);
        // The base is picked by address to test sector alignment inside its own area. Example:
        // 0x08000200 is at offset 0x200, a multiple of 512, so it is accepted; 0x08000100 gets
        // E_RANGE. Addresses outside both areas are already refused by check_write.
        const uint32_t base = address >= nvr_start ? nvr_start : program_start;
        if (refused)
            error(refused);
        else if ((address - base) % sector_size)
            error(E_RANGE);
        else {
            std::fill_n(at(address, sector_size), sector_size, uint8_t(0xFF));
            ok();
        }
        return;
    }
    case 0x05: {
        const uint32_t address = be32(frame, 2);
        const uint8_t mode = uint8_t(frame[6]);
        const uint8_t *p = mode <= 2 ? at(address, uint32_t(unit_size(mode))) : nullptr;
        if (m_read_protection)
            error(E_PROTECTED);
        else if (!p || (mode == 2 && address >= nvr_start && address < half_word_only_end))
            error(E_RANGE);
        else {
            // The payload holds the mode, the four address bytes and four value bytes set to 0.
            // Memory bytes are then stored from index 8 downward. Example: a half-word stored as
            // 0x34 0x12 gives value bytes 00 00 12 34.
            QByteArray payload = frame.mid(6, 1) + frame.mid(2, 4) + QByteArray(4, '\0');
            for (int i = 0; i < unit_size(mode); ++i)
                payload[8 - i] = char(p[i]);
            ok(payload);
        }
        return;
    }
    case 0x06: {
        const uint32_t address = be32(frame, 2);
        const uint8_t mode = uint8_t(frame[6]);
        // A mode above 2 gives n = 0, which is refused as E_RANGE.
        const int n = mode <= 2 ? unit_size(mode) : 0;
        uint8_t refused = n ? check_write(address, uint32_t(n)) : E_RANGE;
        if (!refused && mode == 2 && address >= nvr_start && address < half_word_only_end)
            refused = E_RANGE;
        // The filler bytes after the n data bytes must all be 0xFF.
        for (int i = n; i < 4 && !refused; ++i)
            if (uint8_t(frame[7 + i]) != 0xFF)
                refused = E_RANGE;
        uint8_t *p = refused ? nullptr : at(address, uint32_t(n));
        // Every target byte must still be 0xFF; writes never clear bits here.
        for (int i = 0; p && i < n; ++i)
            if (p[i] != 0xFF)
                refused = E_NOT_ERASED;
        if (refused) {
            error(refused);
            return;
        }
        // The big-endian data bytes are stored reversed into little-endian memory. Example: word
        // data 11 22 33 44 is stored as 44 33 22 11 from the address.
        for (int i = 0; i < n; ++i)
            p[i] = uint8_t(frame[7 + n - 1 - i]);
        ok();
        return;
    }
    // The four address bytes must be zero. After the OK, the next six bytes are read as the
    // download header, without a CRC.
    case 0x10:
        if (be32(frame, 2) != 0) {
            error(E_RANGE);
            return;
        }
        m_state = State::download_header;
        ok();
        return;
    case 0x11:
        if (m_read_protection) {
            error(E_PROTECTED);
            return;
        }
        // The reply is built separately, but it still goes through reply() and so can be faulted.
        reply(read_all_reply());
        return;
    }
}

void BootloaderDevice::on_download_header()
{
    m_download_size = be32(m_frame, 2);
    // m_fc is set so that an error for the header echoes 0x10, not the code of an earlier frame.
    m_fc = 0x10;
    if (uint8_t(m_frame[0]) != ADDRESS || uint8_t(m_frame[1]) != 0x10 || m_download_size == 0 ||
        m_download_size > program_size) {
        m_state = State::frame;
        m_frame.clear();
        error(E_RANGE);
        return;
    }
    m_state = State::download_data;
}

void BootloaderDevice::on_download_end()
{
    const QByteArray frame = m_frame;
    // The state is reset before any check, so every outcome leaves the device ready for a new
    // frame.
    m_state = State::frame;
    m_frame.clear();
    if (!crc_ok(frame)) {
        error(E_CRC);
        return;
    }
    if (const uint8_t refused = check_write(program_start, m_download_size)) {
        error(refused);
        return;
    }
    // Erasing first means the bytes after n in the last covered sector read 0xFF.
    erase_program_sectors(m_download_size);
    put(program_start, frame.mid(6, int(m_download_size)));
    ok();
}

void BootloaderDevice::erase_program_sectors(uint32_t n)
{
    // The count is rounded up to whole sectors, for example n = 1000 covers 1024, and the result
    // is clamped to the program area.
    const uint32_t covered = (n + sector_size - 1) / sector_size * sector_size;
    std::fill_n(m_program.begin(), int(std::min(covered, program_size)), char(0xFF));
}

QByteArray BootloaderDevice::read_all_reply() const
{
    const QByteArray memory = m_program + m_nvr;
    const int64_t size = m_read_all_size >= 0 ? m_read_all_size : memory.size();
    // The claimed count only replaces the 3-byte header value, and values above 0xFFFFFF are
    // truncated to 24 bits.
    const int64_t count = m_claim >= 0 ? m_claim : size;
    QByteArray r;
    r.append(char(ADDRESS));
    r.append(char(OK));
    r.append(char(0x11));
    r.append(char(count >> 16 & 0xFF));
    r.append(char(count >> 8 & 0xFF));
    r.append(char(count & 0xFF));
    // With a claim set, only the six header bytes are sent: no data and no CRC.
    if (m_claim >= 0)
        return r;
    r.append(memory.left(int(size)));
    // A size larger than both areas together is padded with 0xFF.
    if (size > memory.size())
        r.append(QByteArray(int(size - memory.size()), char(0xFF)));
    append_crc(r);
    return r;
}
