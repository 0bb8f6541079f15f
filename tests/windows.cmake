# Cross builds for Windows, under Wine: the same frames and Config.cfg as the native build whose
# assets they use, and the real Gulpwater.exe in a window (label smoke).
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  if(GW_ASSETS_FROM AND TARGET gulpwater-headless)
    add_test(NAME same_frames COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/same_frames.sh ${GW_ASSETS_FROM} ${GW_RUNTIME_DIR})
    set_tests_properties(same_frames PROPERTIES LABELS replay TIMEOUT 300 SKIP_RETURN_CODE 77)
  endif()
  if(TARGET gulpwater)
    add_test(NAME smoke_wine COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/smoke_wine.sh ${GW_RUNTIME_DIR})
    set_tests_properties(smoke_wine PROPERTIES LABELS smoke TIMEOUT 200 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
  endif()
endif()
