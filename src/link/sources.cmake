list(APPEND OMBREL_CORE_SOURCES
  link/usb.cpp
  link/frames.cpp
  link/bulk_frames.cpp
  link/status_report.cpp
  link/programmer_link.cpp
  link/bulk_transfer.cpp
  link/firmware_frames.cpp)
