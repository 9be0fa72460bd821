#pragma once

// What each chip family can do, in one table: every rule that depends on the chip family
// asks a ChipFamily row instead of comparing chip-type numbers.
//
// Where do I add a family? In chip_family.cpp only: one block in make_families() that
// starts from the defaults below (a flash family that offers nothing special) and sets
// what the new family does differently; a model the web service names goes into the
// model table after it, with its quirks if it has any. Code elsewhere reads the fields;
// a new capability is a new field here, with its default and the rows that differ.
//
// chip_type 1 is the one-time-programmable family, 2 to 10 are flash families. A chip
// type that no row knows (a damaged catalogue) gets the defaults.

#include <QString>

#include <cstdint>
#include <optional>

// A range of chip addresses; first > last is no range at all.
struct AddressRange {
    std::uint32_t first;
    std::uint32_t last;

    bool empty() const { return first > last; }
};

// The sector numbers a custom-erase list takes; low > high: the list is not offered.
struct SectorRange {
    int low;
    int high;

    bool offered() const { return low <= high; }
};

// How the flash options dialog shows an option group that a family may lack.
enum class OptionView : std::uint8_t { usable, greyed, hidden };

// Both kinds are Intel HEX text; the family decides which name its files carry.
enum class ProgramFile : std::uint8_t { hex, ihex };

struct CustomErase {
    bool offered = false;      // the erase-mode list has a custom erase
    SectorRange nvr{2, 14};    // sectors of the Nvr list
    SectorRange flash{1, 0};   // sectors of the Flash list; without it the erase-all box stands in
    const char *nvr_label_key = "web_dialog/Nvr_114";  // text keys of the two lists' labels
    const char *flash_label_key = "web_dialog/Flash";
    const char *flash_kept_english = "flash sector not erased"; // summary line without Flash sectors
};

// Write-protection block mask: bit i = block i, a cleared bit protects the block.
struct WriteProtect {
    OptionView view = OptionView::usable;          // the dialog's protection group
    int blocks = 0;                                  // blocks the block dialog offers
    std::uint32_t start_mask = 0xFFFFFFFF;           // mask the block dialog starts from
    int first_bit = 0;                               // block i clears bit first_bit + i
    std::optional<std::uint32_t> level0_mask;        // mask of level 0; none: level 0 keeps the mask
    std::uint32_t none_mask = 0x3FFFFFFF;            // a stored mask that protects nothing
};

struct ChipFamily {
    int chip_type = 0;
    bool otp = false; // one-time-programmable: OTP options dialog, chip-name frame, 16-bit
                      // header fields, the four voltages in the connection report

    // Programmer link
    bool extra_acks = false;                          // ACK after the target select and operates 0x2C, 0x80
    std::uint8_t status_query = 0x93;                 // command byte of the status query
    std::uint8_t firmware_kind = 2;                   // family firmware that suits the chips: 1 OTP, 2 flash
    const char *family_firmware = "Firmware_Flash.ihex"; // file of that firmware under Firmware/

    // Program image
    ProgramFile program_file = ProgramFile::ihex;
    std::uint32_t image_group = 4;   // bytes of the groups the used-area scans test for blank
    bool swaps_word_bytes = false;   // the chip takes 32-bit words in the other byte order
    bool start_in_pages = false;     // record start address as 1 KiB page and 4-byte word
    AddressRange program_area{1, 0}; // where the program lies; first is the base of image offsets

    // Chip address of image offset 0: the flash window's base for the families behind one.
    std::uint32_t program_base() const { return program_area.empty() ? 0 : program_area.first; }
    AddressRange data_area{1, 0};    // the user-data area custom data may go to
    const char *address_tip = "";    // the options dialog's tip on both areas

    // Flash options dialog
    bool blank_check = true;
    bool lower_rank = true;
    bool encrypted_burn = false;          // the operator may switch encrypted burning
    bool chip_encryption = true;
    bool temp_calibration = true;         // temperature calibration at a typed address
    std::uint32_t temp_address_limit = 0xFFFFFFFF;
    const char *temp_address_key = nullptr; // OFFLINE/ key of the address a fresh dialog starts from
    std::optional<std::uint32_t> temp_address_default; // when that key does not parse
    bool erase_after_failure = false;     // erase the Flash sectors after a failed burn
    bool port_and_reset_options = false;  // SRAM check, chip encryption mode, debug port, resets
    bool erase_mode_choice = true;        // false: always full erase
    OptionView user_data = OptionView::usable;         // user-data erase and burn from a file
    OptionView data_area_choice = OptionView::usable;  // custom data in the program or data area
    bool user_bytes = false;              // the user-byte field of the protection group
    bool read_level2_warning = false;     // read protection level 2 needs a warning
    bool six_byte_words = false;          // custom length 1 is a six-byte entry
    bool voice = false;                   // voice data beside the program
    CustomErase custom_erase;
    WriteProtect write_protect;

    // Offline record
    bool record_model_mark = false;       // byte 173 bit 6, set for a few models

    // Download and verification
    std::uint32_t user_data_block = 6656; // user-data bytes a download sends
    const char *temp_firmware = "Temp_demo.ihex"; // temperature-calibration firmware; nullptr: none
    bool temp_firmware_step = true;       // the step after the program that sends it (or 0x55)
    bool crc8_check_bytes = false;        // record bytes 292, 293
    bool banked_crc = false;              // record bytes 300..303, one CRC-8 per bank
};

// The family's row; quirks of single models are not applied.
const ChipFamily &chip_family(int chip_type);

// The family's row with the quirks of the named model applied, when the model belongs to
// that family. This is the row to ask about one chip.
ChipFamily chip_family(int chip_type, const QString &model);

// The highest chip type of the table (the lowest is 1).
int highest_chip_type();

// chip_type of a chip model named by the web service; 1 for a name the table lacks.
int chip_type_for_model(const QString &model);
// The same, without a value for a name the table lacks.
std::optional<int> model_chip_type(const QString &model);
