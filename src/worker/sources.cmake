list(APPEND OMBREL_CORE_SOURCES
  worker/meta_types.cpp
  worker/thread_main.cpp
  worker/thread_main_connect.cpp
  worker/thread_main_image.cpp
  worker/thread_main_download.cpp
  worker/thread_main_verify.cpp
  worker/thread_main_voice.cpp
  worker/thread_main_web.cpp
  worker/thread_main_update.cpp
  worker/thread_main_firmware.cpp
  worker/thread_main_maintenance.cpp
  worker/thread_main_decrypt.cpp
  worker/thread_main_buff_view.cpp)
