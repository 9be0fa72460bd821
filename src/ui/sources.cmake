list(APPEND OMBREL_GUI_SOURCES
  ui/pictures.cpp
  ui/prompts.cpp
  ui/qt_language.cpp
  ui/field_width.cpp
  ui/screen_fit.cpp
  ui/selection_style.cpp)
