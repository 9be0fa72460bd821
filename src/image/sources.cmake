list(APPEND OMBREL_CORE_SOURCES
  image/image_buffer.cpp)
