/*
 * Turns header fields and the chip name into wire frames: frame_layout picks which bytes of a
 * 4-byte field go, header_frame lays them out and appends check_byte over exactly those bytes, and
 * chip_name_frame fills the fixed name slot.
 */
#include "link/frames.h"

#include "link/usb.h"

unsigned char check_byte(const QByteArray &data)
{
    int sum = 0;
    for (char c : data)
        sum += USB::bit_count(static_cast<unsigned char>(c));
    // Example: bytes 00 00 12 34 have 2 + 3 set bits, so the check byte is 5.
    return static_cast<unsigned char>(sum);
}

FrameLayout frame_layout(bool otp_family, unsigned char command)
{
    if (!otp_family)
        return FrameLayout::full;
    return command == 3 ? FrameLayout::half_words : FrameLayout::short_half_words;
}

QByteArray header_frame(const unsigned char (&field)[4], FrameLayout layout)
{
    QByteArray frame;
    switch (layout) {
    case FrameLayout::full:
        frame = QByteArray(reinterpret_cast<const char *>(field), 4);
        break;
    case FrameLayout::half_words:
        frame = QByteArray(2, '\0');
        frame.append(char(field[1]));
        frame.append(char(field[3]));
        break;
    case FrameLayout::short_half_words:
        frame.append(char(field[1]));
        frame.append(char(field[3]));
        break;
    }
    frame.append(char(check_byte(frame)));
    return frame;
}

QByteArray chip_name_frame(const QString &name)
{
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() > CHIP_NAME_FRAME_SIZE) {
        int cut = CHIP_NAME_FRAME_SIZE;
        // Continuation bytes are 10xxxxxx: step back to the lead byte of the cut character.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    return utf8.leftJustified(CHIP_NAME_FRAME_SIZE, '\0');
}
