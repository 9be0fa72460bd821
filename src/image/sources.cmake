# Configuration packages, encrypted program files and the buffer view.
list(APPEND OMBREL_CORE_SOURCES
  image/sdf_file.cpp
  image/package_file.cpp
  image/package_record.cpp
  image/buff_view_dump.cpp
  image/whole_file.cpp)
list(APPEND OMBREL_GUI_SOURCES
  image/dialog_ini_hex.cpp
  image/form_buff_view.cpp)
list(APPEND OMBREL_CORE_SOURCES
  image/image_buffer.cpp
  image/image_crc.cpp
  image/hex_parser.cpp
  image/local_file_kind.cpp
  image/program_load.cpp
  image/firmware_image.cpp)
