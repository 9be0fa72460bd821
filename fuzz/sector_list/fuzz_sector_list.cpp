// Any typed sector list or OTP channel list: the parsers accept only numbers inside
// their ranges, never more than eight channel bytes, and the words they build stay in
// their bits.
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "options/otp_channel_list.h"
#include "options/sector_list.h"

#include "../fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int chip_type = 1 + data[0] % 10;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    for (bool nvr : {true, false}) {
        const CustomErase &erase = chip_family(chip_type).custom_erase;
        const SectorRange range = nvr ? erase.nvr : erase.flash;
        std::vector<int> sectors;
        if (!parse_sector_list(text, range, sectors))
            continue;
        for (int s : sectors)
            require(s >= range.low && s <= range.high);
        require(nvr ? nvr_sectors_of(nvr_sector_word(sectors)) == sectors
                    : flash_sectors_of(flash_sector_bitmap(sectors)) == sectors);
    }
    std::vector<std::uint8_t> bytes;
    if (parse_otp_channel_list(text, bytes))
        require(bytes.size() <= 8);
    return 0;
}
