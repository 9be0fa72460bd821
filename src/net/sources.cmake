list(APPEND OMBREL_CORE_SOURCES
  net/web_urls.cpp
  net/network_errors.cpp
  net/version_reply.cpp
  net/update_description.cpp
  net/http_fetch.cpp)
list(APPEND OMBREL_GUI_SOURCES
  net/form_web_files.cpp
  net/dialog_update.cpp)
