list(APPEND OMBREL_CORE_SOURCES
  link/usb.cpp
  link/frames.cpp
  link/status_report.cpp
  link/programmer_state.cpp
  link/protocol.cpp
  link/connect.cpp)
