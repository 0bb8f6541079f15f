# The Debian package of the installed game (cpack -G DEB): gulpwater_<version>_amd64.deb, its
# library dependencies found by dpkg-shlibdeps, the font packages it links to named by hand.
set(CPACK_PACKAGE_NAME gulpwater)
set(CPACK_PACKAGE_VENDOR "The Gulpwater developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "underwater arcade game: swallow smaller fish, avoid bigger ones")
set(CPACK_PACKAGE_CONTACT "The Gulpwater developers <developers@gulpwater.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${GW_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-kaushanscript")
# The synopsis line is the summary above; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A fish in an underwater scene swallows smaller fish to grow, keeps clear of
bigger ones, catches or dodges floating objects and goes from level to level.
Menus, options, a local top-ten table with name entry, and a world
high-score table over HTTP.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
