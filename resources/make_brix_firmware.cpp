// Writes the firmware image BrixTool sends to the programmer ("Firmware/Firmware.hex" one
// level above the programs): 4 KiB of our own filler at 0x08000000 as Intel HEX, so that
// the update can be tried against the emulator. Its contents mean nothing to a programmer.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void record(std::FILE *out, unsigned address, unsigned type, const std::vector<uint8_t> &data)
{
    unsigned sum = unsigned(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::fprintf(out, ":%02X%04X%02X", unsigned(data.size()), address & 0xFFFF, type);
    for (uint8_t b : data) {
        std::fprintf(out, "%02X", b);
        sum += b;
    }
    std::fprintf(out, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_brix_firmware OUTPUT.hex\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    record(out, 0, 4, {0x08, 0x00});
    uint32_t state = 0x1234ABCD;
    for (unsigned address = 0; address < 4096; address += 16) {
        std::vector<uint8_t> line(16);
        for (uint8_t &b : line) {
            state = state * 1103515245u + 12345u;
            b = uint8_t(state >> 16);
        }
        record(out, address, 0, line);
    }
    record(out, 0, 1, {});
    return std::fclose(out) == 0 ? 0 : 1;
}
