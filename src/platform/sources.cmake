list(APPEND OMBREL_CORE_SOURCES
  platform/self_kill.cpp
  platform/regular_file.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/d2xx.cmake)
# The CRC-16 helpers, shared by both programs and the emulators.
add_library(ombrel_crc16 STATIC ${CMAKE_CURRENT_LIST_DIR}/crc16.cpp)
target_include_directories(ombrel_crc16 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
