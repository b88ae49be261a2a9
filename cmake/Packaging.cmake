# The Debian package: `cpack -G DEB` in the build folder packs whatever `cmake --install` installs,
# under /usr, as orlemund-tavrelon_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME orlemund-tavrelon)
set(CPACK_PACKAGE_VENDOR "Orlemund Tavrelon developers")
set(CPACK_PACKAGE_CONTACT "Orlemund Tavrelon developers <maintainers@users.noreply.c-seed-c1676962.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal goal-setting workbook")
# The extended description's lines stay within 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "Orlemund Tavrelon is a workbook for setting and following your own goals:
choose one of six life areas and plan the targets under it, with the resources
they need, the control tools that help reach them and a schedule of actions.
The data lives in one database file that is stored encrypted under the user's
password while the program is not running.
.
The package also holds the print library libZorlPrintLib and its command-line
front end zorlprint.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the binaries link come from dpkg-shlibdeps; it finds our print library through
# zorlprint's relative RPATH, inside the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries load or use without linking it: Qt's platform plugins, the fonts the forms
# and the print library fall back to, and a CUPS to print through.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "printer-driver-cups-pdf, qt6-wayland")


# Debian's documentation of a native package: a machine-readable copyright file and the
# changelog, compressed without name or time so that every build gives the same bytes.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${TAVRELON_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
install(FILES packaging/copyright ${changelog_gz} DESTINATION ${doc_dir})
# lintian reports no error and no warning, so the package has no lintian override file; a tag
# that must stay goes into usr/share/lintian/overrides/orlemund-tavrelon with its reason.

include(CPack)
