# Packages of the installed suite: `cmake --workflow --preset package` makes a .tar.gz and
# a .deb in build/package/ that a distribution would take (lintian finds nothing in the .deb)
# and that come out byte for byte the same from the same commit, wherever it is built.

# The licence, the README and, for the .deb, Debian's machine-readable copyright file and
# the compressed changelog, in /usr/share/doc/quillset-tools.
install(FILES ${CMAKE_SOURCE_DIR}/COPYING ${CMAKE_SOURCE_DIR}/README.md
  ${CMAKE_SOURCE_DIR}/cmake/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
suite_gzip(changelog ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
  ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME quillset-tools)

set(CPACK_PACKAGE_NAME "quillset-tools")
set(CPACK_PACKAGE_VENDOR "Quillset")
set(CPACK_PACKAGE_CONTACT "Quillset developers <quillset-bugs@quillset.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line utilities of the Quillset typesetting toolchain")
set(CPACK_PACKAGE_DESCRIPTION [=[
Eleven small programs that prepare or inspect what the Quillset typesetting
system reads: idxmerge merges the indexes of typeset program listings into one
master index, mxorder checks and sorts mini-index streams, strnum lists string
pools with their string numbers, xlatdump dumps compiled character-translation
tables, rasterext finds the bounding box of the ink in PBM and PPM images,
fonthex converts Type 1 fonts from PFB to PFA, stepcalc converts magnification
steps into font resolutions and back, entxlat, entxlat5 and entxlats rewrite
character-entity references (and Big5 or Shift-JIS text) for the typesetting
macros, and permoct prints the permission bits a symbolic mode would give a
file.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/COPYING)
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "tex")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package-time.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package-repack.cmake)
include(CPack)
