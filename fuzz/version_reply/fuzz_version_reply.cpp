// Any reply of the burn-file service's version request: either it is refused with its
// problem, or the settings it gives are only those whose calibration is on.
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "net/version_reply.h"

// Qt 5.15's JSON parser loses the first value of a key that an object repeats when that
// value is an object or an array; the leak is Qt's, bounded by the reply's size. Qt is
// built without frame pointers, so only the slow unwinder sees the parser in the stack.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QJsonDocument::fromJson\n";
}

extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    VersionReply reply;
    const VersionReplyProblem problem =
        parse_version_reply(QByteArray(reinterpret_cast<const char *>(data), int(size)), reply);
    if (problem != VersionReplyProblem::none)
        return 0;
    if ((!reply.temp_calibration && reply.temp_address != 0) || (!reply.fre_calibration && reply.fre_address != 0))
        std::abort();
    return 0;
}
