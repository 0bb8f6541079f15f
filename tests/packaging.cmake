# The desktop entry, the AppStream data and the manual pages pass their validators (label package).
if(NOT WIN32)
  find_program(GW_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(GW_APPSTREAMCLI appstreamcli)
  find_program(GW_GROFF groff)
  if(GW_DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop_entry_valid
             COMMAND ${GW_DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/packaging/linux/org.gulpwater.Gulpwater.desktop)
    set_tests_properties(desktop_entry_valid PROPERTIES LABELS package)
  endif()
  if(GW_APPSTREAMCLI)
    add_test(NAME appstream_metainfo_valid
             COMMAND ${GW_APPSTREAMCLI} validate --no-net ${CMAKE_BINARY_DIR}/packaging/org.gulpwater.Gulpwater.metainfo.xml)
    set_tests_properties(appstream_metainfo_valid PROPERTIES LABELS package)
  endif()
  if(GW_GROFF)
    # groff names every mistake it meets on stderr; a clean page prints nothing there.
    foreach(page gulpwater.6 gulpwater-scores.1)
      add_test(NAME man_${page}
               COMMAND sh -c "out=$(${GW_GROFF} -man -ww -z ${CMAKE_SOURCE_DIR}/packaging/linux/${page} 2>&1); [ -z \"$out\" ] || { echo \"$out\"; exit 1; }")
      set_tests_properties(man_${page} PROPERTIES LABELS package)
    endforeach()
  endif()
endif()
