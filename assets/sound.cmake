# Sound effects and music, synthesised at build time: assets/sound/*.sfx become the WAVs packed into
# Sound/GSnd.dxg, assets/music/menu.txt and play.txt become Sound/1.xm and Sound/2.xm.
set(GW_SND_SRC ${CMAKE_CURRENT_SOURCE_DIR}/sound)
set(GW_SND_OUT ${CMAKE_CURRENT_BINARY_DIR}/sound)
set(GW_SND_DIR ${GW_RUNTIME_DIR}/Sound)

file(GLOB GW_SND_EFFECTS CONFIGURE_DEPENDS ${GW_SND_SRC}/*.sfx)
set(GW_SND_WAVS)
foreach(f ${GW_SND_EFFECTS})
  get_filename_component(n ${f} NAME_WE)
  list(APPEND GW_SND_WAVS ${GW_SND_OUT}/${n}.wav)
endforeach()
add_custom_command(OUTPUT ${GW_SND_WAVS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GW_SND_OUT}
  COMMAND sfxgen ${GW_SND_OUT} ${GW_SND_EFFECTS}
  DEPENDS sfxgen ${GW_SND_EFFECTS}
  COMMENT "Synthesising the sound effects"
  VERBATIM)
# The manifest names the WAVs relative to itself, so it sits beside them.
configure_file(${GW_SND_SRC}/GSnd.manifest ${GW_SND_OUT}/GSnd.manifest COPYONLY)
set(GW_SND_OUTPUTS ${GW_SND_WAVS})

if(TARGET dxg)
  add_custom_command(OUTPUT ${GW_SND_DIR}/GSnd.dxg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GW_SND_DIR}
    COMMAND dxg pack ${GW_SND_OUT}/GSnd.manifest ${GW_SND_DIR}/GSnd.dxg
    DEPENDS dxg ${GW_SND_WAVS} ${GW_SND_SRC}/GSnd.manifest
    COMMENT "Packing Sound/GSnd.dxg"
    VERBATIM)
  list(APPEND GW_SND_OUTPUTS ${GW_SND_DIR}/GSnd.dxg)
else()
  message(STATUS "No dxg tool: Sound/GSnd.dxg is not packed")
endif()

foreach(pair "menu:1" "play:2")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 score)
  list(GET pair 1 module)
  add_custom_command(OUTPUT ${GW_SND_DIR}/${module}.xm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GW_SND_DIR}
    COMMAND xmgen ${CMAKE_CURRENT_SOURCE_DIR}/music/${score}.txt ${GW_SND_DIR}/${module}.xm
    DEPENDS xmgen ${CMAKE_CURRENT_SOURCE_DIR}/music/${score}.txt
    COMMENT "Writing Sound/${module}.xm"
    VERBATIM)
  list(APPEND GW_SND_OUTPUTS ${GW_SND_DIR}/${module}.xm)
endforeach()

add_custom_target(gw_sound ALL DEPENDS ${GW_SND_OUTPUTS})
