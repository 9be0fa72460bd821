list(APPEND OMBREL_CORE_SOURCES
  image/image_buffer.cpp
  image/image_crc.cpp
  image/hex_parser.cpp
  image/local_file_kind.cpp
  image/program_load.cpp
  image/firmware_image.cpp)
