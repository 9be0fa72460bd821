// Any bytes as a configuration package: the reader either refuses them or gives a package
// whose program lies inside its chip and the image, and that installs, and whose record
// the import summary reads, without an access outside the file or the image.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config/chip_family.h"
#include "image/image_buffer.h"
#include "packages/package_file.h"
#include "options/package_summary.h"

#include "../fuzz_require.h"

namespace {

// A small catalogue: one chip of each way the record head counts, and a voice chip.
bool lookup(const QString &name, ChipSettings &chip)
{
    const struct {
        const char *name;
        int type;
        unsigned code_size;
        int width;
    } chips[] = {
        {"ZKC-3001", 5, 0x8000, 8},   {"ZKA-1002", 2, 0x1E000, 16}, {"ZKA-1003", 4, 0x10000, 16},
        {"ZKD-4004", 9, 0x20000, 8},  {"ZKO-1620", 1, 0x10000, 16},
    };
    for (const auto &c : chips) {
        if (name == QLatin1String(c.name)) {
            chip = ChipSettings();
            chip.chip_name = name;
            chip.chip_type = c.type;
            chip.code_size = c.code_size;
            chip.memory_width = c.width;
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), int(size));
    Package package;
    if (!read_package(file, lookup, package).isEmpty())
        return 0;
    require(package.length > 0 && std::uint64_t{package.start_address} + package.length <= package.chip.code_size);
    require(std::uint64_t{package.start_address} + package.length <= IMAGE_BLANK_SIZE);
    require(std::uint32_t(package.program.size()) == package.length);
    require(package.voice.size() <= 0x40000);

    // The exact size, so that the sanitizer sees any write past the array.
    static std::vector<unsigned char> bytes(IMAGE_DATA_SIZE);
    ImageBuffer image;
    image.data = bytes.data();
    install_package_program(package, image);
    require(image.end_address == package.start_address + package.length - 1);

    PackageSummaryInput summary;
    summary.record = package.record.data();
    summary.start_address = image.start_address;
    summary.end_address = image.end_address;
    package_summary(summary, package.chip.family());
    return 0;
}
