// Operations whose work is still to come; each moves to its subsystem when it is built.
#include "worker/request_scope.h"
#include "worker/thread_main.h"

void thread_main::slot_decrypt(uint, QString, QString)
{
    RequestScope request(*this);
}

void thread_main::slot_buff_view_byte_or_word(int, int, bool *, unsigned char *, unsigned char *)
{
    RequestScope request(*this);
}

void thread_main::slot_operate(bool, bool, bool, bool, bool)
{
    RequestScope request(*this);
}
