# Tests of the generated sound effects and music modules, the libxmp music player and the SDL output.
if(GW_BUILD_SDL)
  add_executable(sdl_audio_test ${CMAKE_CURRENT_SOURCE_DIR}/audio/sdl_audio_test.cpp)
  target_link_libraries(sdl_audio_test PRIVATE gw_sdl GTest::gtest GTest::gtest_main)
  add_test(NAME sdl_audio_test COMMAND sdl_audio_test)
  set_tests_properties(sdl_audio_test PROPERTIES LABELS unit TIMEOUT 60)
endif()

if(GW_BUILD_ASSETS AND TARGET gw_sound)
  add_executable(music_assets_test ${CMAKE_CURRENT_SOURCE_DIR}/audio/music_assets_test.cpp)
  target_link_libraries(music_assets_test PRIVATE gw_engine PkgConfig::XMP GTest::gtest GTest::gtest_main)
  if(GW_BUILD_SDL)
    target_link_libraries(music_assets_test PRIVATE gw_sdl)
    target_compile_definitions(music_assets_test PRIVATE GW_HAVE_SDL=1)
  endif()
  target_compile_definitions(music_assets_test PRIVATE
    GW_SOUND_DIR="${GW_RUNTIME_DIR}/Sound"
    GW_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    GW_WAV_DIR="${CMAKE_BINARY_DIR}/assets/sound"
    GW_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
    GW_SFXGEN="$<TARGET_FILE:sfxgen>"
    GW_XMGEN="$<TARGET_FILE:xmgen>")
  # The packed archive is checked once the archive tool and the wave list are both in the tree.
  if(TARGET dxg AND EXISTS ${CMAKE_SOURCE_DIR}/src/engine/Waves.cpp)
    target_compile_definitions(music_assets_test PRIVATE GW_HAVE_SOUND_ARCHIVE=1)
  endif()
  add_dependencies(music_assets_test gw_sound)
  add_test(NAME music_assets_test COMMAND music_assets_test)
  set_tests_properties(music_assets_test PROPERTIES LABELS assets TIMEOUT 300)
endif()
