// Any text as a user-data file: nothing may be written outside the user-data image, and
// only whole 16-byte lines are stored.
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "options/record_bytes.h"
#include "options/user_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The exact size, so that the sanitizer sees any write past the image.
    std::vector<unsigned char> image(USER_DATA_SIZE, 0xFF);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const int stored = read_user_data_text(text, image.data());
    if (stored < 0 || static_cast<std::size_t>(stored) > size / 37 + 1)
        std::abort();
    return 0;
}
