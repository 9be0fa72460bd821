# The D2XX stand-in: its own library, linked by both programs, with the libftdi backend.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBFTDI1 REQUIRED IMPORTED_TARGET libftdi1)
add_library(d2xx STATIC
  ${CMAKE_CURRENT_LIST_DIR}/d2xx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2xx_trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2xx_ftdi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libftdi_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usb_ids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_choice.cpp)
target_include_directories(d2xx PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(d2xx PRIVATE PkgConfig::LIBFTDI1)
