# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, so std::thread works).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GW_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GW_MINGW_TRIPLET}-windres)
# The dependency libraries cross-built by scripts/build-windows.sh live in one prefix; only it and
# the toolchain's own folder are searched for libraries, headers and packages, host programs never.
set(GW_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps" CACHE PATH "Prefix of the cross-built libraries")
get_filename_component(GW_WINDOWS_DEPS "${GW_WINDOWS_DEPS}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${GW_MINGW_TRIPLET} ${GW_WINDOWS_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} "${GW_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and tools run under Wine when it is there, in the project's own Wine prefix.
find_program(GW_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(GW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
endif()
