list(APPEND OMBREL_CORE_SOURCES
  platform/self_kill.cpp
  platform/regular_file.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/d2xx.cmake)
