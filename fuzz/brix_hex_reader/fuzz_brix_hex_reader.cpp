// Any text through BrixTool's HEX reader: nothing may be read outside the text or written
// outside the two areas, and the loaded ranges must stay inside them.
#include <cstdint>
#include <cstdlib>

#include "brixtool/file_operate.h"

#include "../fuzz_require.h"

namespace {

void check(const MemoryArea &area)
{
    require(area.bytes.size() == int(area.capacity));
    require(area.start <= area.end || area.end == 0);
    require(area.end <= area.capacity);
    require(area.loaded_bytes().size() == int(area.byte_count()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FileOperate file;
    const int result = file.read_text(reinterpret_cast<const char *>(data), size);
    require(result >= FileOperate::success && result <= FileOperate::address_error);
    check(file.program);
    check(file.nvr);
    (void)file.check_value();
    return 0;
}
