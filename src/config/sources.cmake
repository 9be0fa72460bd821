list(APPEND OMBREL_CORE_SOURCES
  config/ini_file.cpp
  config/texts.cpp
  config/user_paths.cpp
  config/chip_settings.cpp
  config/app_state.cpp
  config/report_colours.cpp)
