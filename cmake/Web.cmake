# The browser build (Emscripten; scripts/build-web.sh): gulpwater.js, gulpwater.wasm and
# gulpwater.data, the game's files packed for the page. Included by the top CMakeLists.txt.
if(NOT GW_ASSETS_FROM OR NOT EXISTS ${GW_ASSETS_FROM}/Data/MData.dxg OR NOT EXISTS ${GW_ASSETS_FROM}/Fonts)
  message(FATAL_ERROR "GW_ASSETS_FROM must name a native build with its archives, modules and fonts")
endif()
option(GW_WEB_TEST_HOOKS "Give the browser build the hooks its tests use" OFF)

# libxmp's header includes emscripten.h inside its extern "C" block, which C++ refuses; included
# first, the header's guard keeps the second inclusion out.
target_compile_options(gw_sdl PRIVATE -include emscripten.h)

add_executable(gulpwater src/app/web/gulpwater_web.cpp)
if(GW_WEB_TEST_HOOKS)
  target_sources(gulpwater PRIVATE src/app/web/TestHooks.cpp)
  target_include_directories(gulpwater PRIVATE ${CMAKE_SOURCE_DIR}/bench)
else()
  target_sources(gulpwater PRIVATE src/app/web/NoTestHooks.cpp)
endif()
target_link_libraries(gulpwater PRIVATE gw_sdl)
set_target_properties(gulpwater PROPERTIES SUFFIX .js)

# Message boxes and the world table's requests wait for the page (Asyncify) without stopping it.
set(GW_WEB_ASYNC_IMPORTS gw_web_message_box gw_web_fetch)
list(JOIN GW_WEB_ASYNC_IMPORTS "','" GW_WEB_ASYNC_LIST)
# JavaScript functions SDL's and our own inline JavaScript use (a file: '$' would not survive the
# shell and make).
file(WRITE ${CMAKE_BINARY_DIR}/library-functions.json
  "[\"$autoResumeAudioContext\", \"$dynCall\", \"$stringToNewUTF8\"]\n")
set(GW_WEB_EXPORTS _main _malloc _free)
set(GW_WEB_RUNTIME ccall UTF8ToString)
list(JOIN GW_WEB_EXPORTS "','" GW_WEB_EXPORT_LIST)
list(JOIN GW_WEB_RUNTIME "','" GW_WEB_RUNTIME_LIST)
target_link_options(gulpwater PRIVATE
  -fexceptions
  -sENVIRONMENT=web
  -sASYNCIFY "-sASYNCIFY_IMPORTS=['${GW_WEB_ASYNC_LIST}']"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  "-sEXPORTED_FUNCTIONS=['${GW_WEB_EXPORT_LIST}']"
  "-sEXPORTED_RUNTIME_METHODS=['${GW_WEB_RUNTIME_LIST}']"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-functions.json"
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/app/web/pre.js"
  "SHELL:--preload-file ${GW_ASSETS_FROM}/Data@/share/gulpwater/Data"
  "SHELL:--preload-file ${GW_ASSETS_FROM}/Sound@/share/gulpwater/Sound"
  "SHELL:--preload-file ${GW_ASSETS_FROM}/Fonts@/share/gulpwater/Fonts")
set_property(TARGET gulpwater APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/pre.js)
