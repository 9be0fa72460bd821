list(APPEND OMBREL_CORE_SOURCES
  platform/self_kill.cpp)
