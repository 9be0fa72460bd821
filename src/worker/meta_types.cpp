/*
 * Registers the pointer and outcome types by name, so queued signal connections can carry them.
 */
#include "worker/meta_types.h"

#include "worker/request_outcome.h"

void register_meta_types()
{
    qRegisterMetaType<unsigned char *>("unsigned char*");
    qRegisterMetaType<uint *>("uint*");
    qRegisterMetaType<bool *>("bool*");
    qRegisterMetaType<RequestOutcome>("RequestOutcome");
}
