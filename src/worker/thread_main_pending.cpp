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

void thread_main::slot_view_update()
{
    RequestScope request(*this);
}

void thread_main::slot_update_software(QString)
{
    RequestScope request(*this);
}

void thread_main::slot_view_custom_data()
{
    RequestScope request(*this);
}

void thread_main::slot_web_files(int, int, QString, QString)
{
    RequestScope request(*this);
}

void thread_main::slot_hex_web_data(int, int, QString, QString, QString)
{
    RequestScope request(*this);
}

void thread_main::slot_operate(bool, bool, bool, bool, bool)
{
    RequestScope request(*this);
}

void thread_main::slot_download_update_ini_msg_finish()
{
    RequestScope request(*this);
}
