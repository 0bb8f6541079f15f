# The SDL platform test needs the SDL platform library; without it (GW_BUILD_SDL=OFF) it is left out.
if(TARGET sdl_platform_test)
  if(TARGET gw_sdl)
    target_link_libraries(sdl_platform_test PRIVATE gw_sdl)
  else()
    set_target_properties(sdl_platform_test PROPERTIES EXCLUDE_FROM_ALL TRUE)
    set_tests_properties(sdl_platform_test PROPERTIES DISABLED TRUE)
  endif()
endif()
