// Operations whose work is still to come; each moves to its subsystem when it is built.
#include "worker/thread_main.h"

void thread_main::slot_firmware_update() {}

void thread_main::slot_write_to_writor(unsigned char *, unsigned char *, unsigned char *, bool) {}

void thread_main::slot_check_to_writor() {}

void thread_main::slot_fir_version(unsigned char *) {}

void thread_main::slot_clear_fir_version() {}

void thread_main::slot_clear_writer() {}

void thread_main::slot_decrypt(uint, QString, QString) {}

void thread_main::slot_view_update() {}

void thread_main::slot_update_software(QString) {}

void thread_main::slot_view_custom_data() {}

void thread_main::slot_web_files(int, int, QString, QString) {}

void thread_main::slot_hex_web_data(int, int, QString, QString, QString) {}

void thread_main::slot_buff_view_byte_or_word(int, int, bool *, unsigned char *, unsigned char *) {}

void thread_main::slot_operate(bool, bool, bool, bool, bool) {}

void thread_main::slot_download_update_ini_msg_finish() {}
