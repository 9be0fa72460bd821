# Configuration packages and encrypted program files: made from a prepared offline record,
# read back into an image and its options.
list(APPEND OMBREL_CORE_SOURCES
  packages/sdf_file.cpp
  packages/package_file.cpp
  packages/package_record.cpp
  packages/whole_file.cpp)
list(APPEND OMBREL_GUI_SOURCES
  packages/dialog_ini_hex.cpp)
