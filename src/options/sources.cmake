# Configuration packages, encrypted program files and the buffer view.
list(APPEND OMBREL_CORE_SOURCES
  options/package_summary.cpp
  options/keyed_options.cpp
  options/decrypted_options.cpp)
list(APPEND OMBREL_CORE_SOURCES
  options/flash_record.cpp
  options/otp_record.cpp
  options/sector_list.cpp
  options/protect_mask.cpp
  options/option_fields.cpp
  options/flash_form.cpp
  options/flash_availability.cpp
  options/otp_form.cpp
  options/user_data_file.cpp
  options/otp_channel_list.cpp
  options/voice_store.cpp
  options/offline_settings.cpp
  options/offline_buffers.cpp
  options/download_checks.cpp
  options/download_record.cpp
  options/record_options.cpp
  options/record_assembly.cpp
  options/options_file.cpp
  options/flash_option_keys.cpp
  options/otp_option_keys.cpp
  options/chosen_options.cpp
  options/header_fields.cpp
  options/voice_header.cpp
  options/temp_firmware.cpp
  options/verify_report.cpp
  options/verify_listing.cpp
  options/stored_data_check.cpp
  options/web_options.cpp
  options/custom_data_listing.cpp)
list(APPEND OMBREL_GUI_SOURCES
  options/dialog_offline_write_protect.cpp
  options/dialog_offline_custom_erase.cpp
  options/dialog_offline_write.cpp
  options/dialog_offline_write_otp.cpp)
