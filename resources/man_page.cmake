# ombrel_man_page(TARGET SUMMARY): the manual page of a command-line program, made at build
# time from its own --help into ${CMAKE_BINARY_DIR}/man/TARGET.1 and installed into
# section 1 of the manual folder.
include_guard(GLOBAL)

function(ombrel_man_page target summary)
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  set(script ${CMAKE_SOURCE_DIR}/resources/make_man_page.cmake)
  add_custom_command(OUTPUT ${page}
    # A sanitized build checks for leaks at exit; a help text is no place for that report.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target} "-DSUMMARY=${summary}"
            -DVERSION=${PROJECT_VERSION} -DOUTPUT=${page} -P ${script}
    DEPENDS ${target} ${script}
    COMMENT "Making the manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}_man_page ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
