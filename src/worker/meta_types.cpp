#include "worker/meta_types.h"

void register_meta_types()
{
    qRegisterMetaType<unsigned char *>("unsigned char*");
    qRegisterMetaType<uint *>("uint*");
    qRegisterMetaType<bool *>("bool*");
}
