# Installing Gulpwater on Linux (GNUInstallDirs): the game in games/, the score server in bin/ when
# it is built, the archives, modules, fonts and play.url in share/gulpwater/, and what desktops
# read: the desktop entry, hicolor icons, AppStream data and manual pages.
set(GW_HOMEPAGE "http://${GW_SCORE_SERVER}/" CACHE STRING "The game's web site (AppStream page and screenshots)")
set(GW_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${GW_INSTALL_DATADIR})
option(GW_INSTALL_FONT_LINKS "Install links to the system's fonts instead of copies (for distribution packages)" OFF)
set(GW_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
set(GW_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${GW_PACKAGING_OUT}/font-links)

if(TARGET gulpwater)
  install(TARGETS gulpwater RUNTIME DESTINATION ${GW_INSTALL_GAMEDIR})
endif()
# The score server is built on its own branch; when it is in the tree it installs beside the game.
if(TARGET gulpwater-scores)
  install(TARGETS gulpwater-scores RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# --- the game's files ------------------------------------------------------------------------------
foreach(d Data Sound)
  install(DIRECTORY ${GW_RUNTIME_DIR}/${d} DESTINATION ${GW_INSTALL_DATADIR} OPTIONAL)
endforeach()
install(FILES ${GW_RUNTIME_DIR}/play.url DESTINATION ${GW_INSTALL_DATADIR})
foreach(f ${GW_FONT_FILES})
  if(NOT EXISTS ${f})
    continue()
  endif()
  get_filename_component(n ${f} NAME)
  if(GW_INSTALL_FONT_LINKS)
    # A distribution package depends on the font packages instead of carrying copies.
    # Relative, as Debian wants links inside /usr.
    file(RELATIVE_PATH target ${CMAKE_INSTALL_PREFIX}/${GW_INSTALL_DATADIR}/Fonts ${f})
    file(CREATE_LINK ${target} ${GW_PACKAGING_OUT}/font-links/${n} SYMBOLIC)
    install(FILES ${GW_PACKAGING_OUT}/font-links/${n} DESTINATION ${GW_INSTALL_DATADIR}/Fonts)
  else()
    install(FILES ${GW_RUNTIME_DIR}/Fonts/${n} DESTINATION ${GW_INSTALL_DATADIR}/Fonts)
  endif()
endforeach()

# --- desktop integration ---------------------------------------------------------------------------
install(FILES ${GW_PACKAGING_DIR}/org.gulpwater.Gulpwater.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${GW_PACKAGING_DIR}/org.gulpwater.Gulpwater.metainfo.xml.in
               ${GW_PACKAGING_OUT}/org.gulpwater.Gulpwater.metainfo.xml @ONLY)
install(FILES ${GW_PACKAGING_OUT}/org.gulpwater.Gulpwater.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(TARGET gw_art)
  foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES ${CMAKE_BINARY_DIR}/art/icons/${size}x${size}/gulpwater.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# --- manual pages and package documents (compressed, as Debian has them) ---------------------------
set(GW_MAN_PAGES gulpwater.6)
if(TARGET gulpwater-scores)
  list(APPEND GW_MAN_PAGES gulpwater-scores.1)
endif()
set(GW_COMPRESSED_DOCS)
foreach(page ${GW_MAN_PAGES} changelog)
  configure_file(${GW_PACKAGING_DIR}/${page} ${GW_PACKAGING_OUT}/${page} @ONLY)
  add_custom_command(OUTPUT ${GW_PACKAGING_OUT}/${page}.gz
                     COMMAND gzip -9nf -k ${GW_PACKAGING_OUT}/${page}
                     DEPENDS ${GW_PACKAGING_OUT}/${page} VERBATIM)
  list(APPEND GW_COMPRESSED_DOCS ${GW_PACKAGING_OUT}/${page}.gz)
endforeach()
add_custom_target(gw_docs ALL DEPENDS ${GW_COMPRESSED_DOCS})
foreach(page ${GW_MAN_PAGES})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${GW_PACKAGING_OUT}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install(FILES ${GW_PACKAGING_OUT}/changelog.gz ${GW_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gulpwater)
# Each lintian override says why it is there (packaging/linux/lintian-overrides).
install(FILES ${GW_PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME gulpwater)
