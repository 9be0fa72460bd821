// Any custom-data reply of a programmer, of any kind and length, for any series: the
// listing reads only inside the reply, shows at most what a channel holds, and names a
// larger count in one red line.
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "options/custom_data_listing.h"

#include "../fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned char kind = data[0];
    const int chip_type = data[1] % 12;
    // A copy of exactly the reply's bytes, so that a read past them is caught.
    const QByteArray reply(reinterpret_cast<const char *>(data + 2), static_cast<int>(size - 2));
    for (bool english : {true, false}) {
        const CustomDataListing listing = custom_data_listing(kind, reply, chip_type, english);
        if (reply.size() < int(custom_data_reply_size(kind))) {
            require(listing.lines.empty());
            continue;
        }
        // The name, the head and the closing rule, and per channel a key and its values.
        require(listing.lines.size() <= 4 + 4 * (1 + 8) + 2);
        int errors = 0;
        for (const ReportLine &line : listing.lines)
            errors += line.kind == ReportKind::error ? 1 : 0;
        require(errors == (listing.count_too_large ? 1 : 0));
    }
    return 0;
}
