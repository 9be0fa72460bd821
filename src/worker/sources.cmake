# Configuration packages, encrypted program files and the buffer view.
list(APPEND OMBREL_CORE_SOURCES
  worker/thread_main_decrypt.cpp
  worker/thread_main_buff_view.cpp)
list(APPEND OMBREL_CORE_SOURCES
  worker/meta_types.cpp
  worker/thread_main.cpp
  worker/thread_main_connect.cpp
  worker/thread_main_image.cpp
  worker/thread_main_download.cpp
  worker/thread_main_verify.cpp
  worker/thread_main_voice.cpp
  worker/thread_main_pending.cpp
  worker/thread_main_web.cpp
  worker/thread_main_update.cpp)
