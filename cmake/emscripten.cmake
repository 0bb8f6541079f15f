# Toolchain for the browser build: Debian's Emscripten, with the libraries scripts/build-web.sh builds
# from Debian's sources (prefix GW_WEB_DEPS) searched before the compiler's own sysroot.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(GW_WEB_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${GW_WEB_DEPS}")
  list(PREPEND CMAKE_PREFIX_PATH "${GW_WEB_DEPS}")
  set(ENV{PKG_CONFIG_LIBDIR} "${GW_WEB_DEPS}/lib/pkgconfig:${GW_WEB_DEPS}/share/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
