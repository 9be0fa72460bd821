# Program images: the buffers, their CRCs, the HEX loader, and the buffer view's dumps.
list(APPEND OMBREL_CORE_SOURCES
  image/image_buffer.cpp
  image/image_crc.cpp
  image/hex_parser.cpp
  image/local_file_kind.cpp
  image/program_load.cpp
  image/firmware_image.cpp
  image/buff_view_dump.cpp)
list(APPEND OMBREL_GUI_SOURCES
  image/form_buff_view.cpp)
