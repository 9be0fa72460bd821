#pragma once

#include <array>

// The address and byte-sum fields of the command header that opens a download, a
// verification or the stored-data check, taken from the record the operation sends. The
// OTP family's frames carry only bytes 1 and 3 of each field, so its 16-bit values go
// high byte in byte 1 and low byte in byte 3.
struct HeaderFields {
    std::array<unsigned char, 4> address{};
    std::array<unsigned char, 4> byte_sum{};
};

// Download and stored-data check: the record's start (bytes 1..4) and length (5..8).
HeaderFields download_header_fields(const unsigned char *record);

// Verification of the program the record describes: the same start (the families that
// count in pages: only the low byte of the word address); the length (bytes
// or 16-bit words, as the record holds it) in the 16-bit form for memory widths 8 and 16
// when it fits there, else in all four bytes.
HeaderFields verify_header_fields(const unsigned char *record, int memory_width);
