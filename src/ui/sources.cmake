list(APPEND OMBREL_GUI_SOURCES
  ui/pictures.cpp
  ui/prompts.cpp)
