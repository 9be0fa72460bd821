// Operations whose work is still to come; each moves to its subsystem when it is built.
#include "worker/request_scope.h"
#include "worker/thread_main.h"

void thread_main::slot_firmware_update()
{
    RequestScope request(*this);
}

void thread_main::slot_fir_version(unsigned char *)
{
    RequestScope request(*this);
}

void thread_main::slot_clear_fir_version()
{
    RequestScope request(*this);
}

void thread_main::slot_clear_writer()
{
    RequestScope request(*this);
}

void thread_main::slot_view_custom_data()
{
    RequestScope request(*this);
}

void thread_main::slot_operate(bool, bool, bool, bool, bool)
{
    RequestScope request(*this);
}
