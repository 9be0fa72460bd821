list(APPEND OMBREL_CORE_SOURCES
  link/usb.cpp
  link/frames.cpp
  link/status_report.cpp
  link/programmer_link.cpp)
