list(APPEND OMBREL_CORE_SOURCES
  login/login_flags.cpp
  login/login_roles.cpp)
list(APPEND OMBREL_GUI_SOURCES
  login/dialog_login.cpp)
