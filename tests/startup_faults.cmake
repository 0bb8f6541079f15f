# The real game and the headless runner started with pieces missing or broken (label faults):
# archives, music, fonts, the audio device and joystick support. A shell script with a preloaded
# library: Linux only.
if(TARGET gulpwater AND NOT WIN32)
  add_library(gw_no_joystick MODULE ${CMAKE_CURRENT_SOURCE_DIR}/faults/no_joystick.c)
  target_link_libraries(gw_no_joystick PRIVATE PkgConfig::SDL2 ${CMAKE_DL_LIBS})
  add_test(NAME startup_faults
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/startup_faults.sh $<TARGET_FILE:gulpwater>
                   $<TARGET_FILE:gulpwater-headless> $<TARGET_FILE:gw_no_joystick> ${GW_RUNTIME_DIR})
  set_tests_properties(startup_faults PROPERTIES LABELS faults TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
