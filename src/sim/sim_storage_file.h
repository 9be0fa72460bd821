#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "sim/sim_stored_project.h"

// The file that keeps an emulated programmer's memory between runs of the programs
// (device/storage): its stored project, its burn counters and its hardware version.
// All numbers big-endian:
//
//   0     8  "OMBRSIM1"
//   8     2  hardware version
//   10    8  the four burn counters
//   18       seven blocks, each a 4-byte length and its bytes: the record (0 or 512),
//            the user-data block (at most 6656), the program (at most 0x40000), the
//            temperature-calibration firmware (at most 0xFFFF), the voice header (0 or
//            512), the voice data (at most 0x40000), the custom data as burns left it (0 or
//            128)
//   end   2  CRC-16/XMODEM of every byte before it
//
// Without a record there is no user data, program, firmware or custom data; a record
// always has its custom data; voice data needs its header. Anything else, a length past
// its limit or past the file's end, bytes after the last block, or a wrong CRC is damage.

struct SimStorage {
    uint16_t hardware_version = 0;
    SimStoredProject project;
};

QByteArray sim_encode_storage(const SimStorage &storage);
// False with what is wrong in why when the bytes are no intact storage file.
bool sim_decode_storage(const QByteArray &bytes, SimStorage *storage, QString *why);

// Reads the file; false with a problem naming it when it cannot be read or is damaged.
bool sim_read_storage(const QString &path, SimStorage *storage, QString *problem);
// Replaces the file as a whole (a crash leaves the old one); false with a problem naming it.
bool sim_write_storage(const QString &path, const SimStorage &storage, QString *problem);
