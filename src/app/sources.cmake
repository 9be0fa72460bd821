# Configuration packages, encrypted program files and the buffer view.
list(APPEND OMBREL_GUI_SOURCES
  app/mainwindow_package.cpp
  app/mainwindow_encryption.cpp
  app/mainwindow_buff_view.cpp)
list(APPEND OMBREL_GUI_SOURCES
  app/my_event_filter.cpp
  app/dialog_tip.cpp
  app/dialog_about.cpp
  app/dialog_interface_description.cpp
  app/mainwindow.cpp
  app/mainwindow_chip.cpp
  app/mainwindow_offline.cpp
  app/mainwindow_files.cpp
  app/mainwindow_firmware.cpp
  app/window_size.cpp
  app/startup.cpp
  app/mainwindow_web.cpp)
