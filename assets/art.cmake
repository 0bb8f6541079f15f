# Pictures: artgen draws them from assets/art/*.art into build/art (PNG, JPEG and one manifest per
# archive, plus review sheets in build/art-review); dxg packs the manifests into Data/MData.dxg and
# Data/GData.dxg.
file(GLOB GW_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/*.art)
set(GW_ART_DIR ${CMAKE_BINARY_DIR}/art)
set(GW_ART_REVIEW_DIR ${CMAKE_BINARY_DIR}/art-review)
set(GW_ART_MANIFESTS ${GW_ART_DIR}/MData.manifest ${GW_ART_DIR}/GData.manifest)

set(GW_ICON_DIR ${GW_ART_DIR}/icons)
add_custom_command(
  OUTPUT ${GW_ART_MANIFESTS} ${GW_ICON_DIR}/gulpwater.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GW_ART_DIR} ${GW_ART_REVIEW_DIR}
  COMMAND artgen ${CMAKE_CURRENT_SOURCE_DIR}/art ${GW_ART_DIR} ${GW_ART_REVIEW_DIR}
  DEPENDS artgen ${GW_ART_SOURCES}
  COMMENT "Drawing the game's pictures"
  VERBATIM)

if(TARGET dxg)
  set(GW_ART_ARCHIVES ${GW_RUNTIME_DIR}/Data/MData.dxg ${GW_RUNTIME_DIR}/Data/GData.dxg)
  foreach(a MData GData)
    add_custom_command(
      OUTPUT ${GW_RUNTIME_DIR}/Data/${a}.dxg
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GW_RUNTIME_DIR}/Data
      COMMAND dxg pack ${GW_ART_DIR}/${a}.manifest ${GW_RUNTIME_DIR}/Data/${a}.dxg
      DEPENDS dxg ${GW_ART_DIR}/${a}.manifest
      COMMENT "Packing Data/${a}.dxg"
      VERBATIM)
  endforeach()
  add_custom_target(gw_art ALL DEPENDS ${GW_ART_ARCHIVES})
else()
  add_custom_target(gw_art ALL DEPENDS ${GW_ART_MANIFESTS})
endif()
