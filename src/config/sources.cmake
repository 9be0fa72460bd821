list(APPEND OMBREL_CORE_SOURCES
  config/ini_file.cpp
  config/texts.cpp
  config/user_paths.cpp
  config/chip_settings.cpp
  config/report_colours.cpp
  config/program_files.cpp
  config/file_messages.cpp
  config/catalogue_check.cpp)

# The chip-family table stands alone, so that the programmer emulator asks the same table.
add_library(ombrel_chip_family STATIC config/chip_family.cpp)
target_include_directories(ombrel_chip_family PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ombrel_chip_family PUBLIC Qt5::Core)
