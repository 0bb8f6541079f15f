# gulpwater-soak: hours of random play in virtual time through the headless runner, uploads to a
# score server of its own (tests/soak/Soak.cpp). The short run here is labelled soak; the asset
# folder may be another build's (GW_ASSETS_DIR), so the sanitized build can play the real archives.
# It needs the score server, which is built off Windows only.
if(NOT TARGET gulpwater-scores)
  return()
endif()
set(GW_ASSETS_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Build folder whose Data/ and Sound/ the soak plays")
add_executable(gulpwater-soak ${CMAKE_CURRENT_SOURCE_DIR}/soak/Soak.cpp)
target_link_libraries(gulpwater-soak PRIVATE gw_headless gw_game gw_server)
target_compile_definitions(gulpwater-soak PRIVATE GW_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(gulpwater-soak gulpwater-headless gulpwater-scores)
add_test(NAME soak_short
         COMMAND gulpwater-soak --minutes 4 --seed 7 --report-minutes 1 --assets ${GW_ASSETS_DIR})
set_tests_properties(soak_short PROPERTIES LABELS soak TIMEOUT 900 SKIP_RETURN_CODE 77)
