#pragma once

#include <QByteArray>
#include <QString>

// Wire layouts of the command header's 4-byte fields and of the chip name.

// Sum of the 1-bits of the bytes, truncated to 8 bits: closes every address and
// byte-sum frame.
unsigned char check_byte(const QByteArray &data);

enum class FrameLayout {
    full,           // the four bytes
    half_words,     // chip type 1 on the programmer's storage: 0, 0, byte 1, byte 3
    short_half_words, // chip type 1 otherwise: byte 1, byte 3
};
// The OTP family carries 16-bit fields: two bytes of the 4-byte field on the programmer's
// own storage (command 3), otherwise a short frame.
FrameLayout frame_layout(bool otp_family, unsigned char command);

// The field's bytes in the layout, followed by their check byte.
QByteArray header_frame(const unsigned char (&field)[4], FrameLayout layout);

constexpr int CHIP_NAME_FRAME_SIZE = 10;
// The name in UTF-8, zero-padded to 10 bytes. A longer name is cut before the first
// character that would not fit whole, so the programmer never sees half a character.
QByteArray chip_name_frame(const QString &name);
