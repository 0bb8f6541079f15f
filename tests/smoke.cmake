# The game in a real window under a virtual X display (label smoke); skipped until the archives exist.
# A cross build for Windows has its own (windows.cmake).
if(TARGET gulpwater AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME smoke_xvfb
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/smoke_xvfb.sh $<TARGET_FILE:gulpwater> ${GW_RUNTIME_DIR})
  set_tests_properties(smoke_xvfb PROPERTIES LABELS smoke TIMEOUT 150 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endif()
