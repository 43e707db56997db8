# The Debian package, made from the installation by CPack: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME brassmark)
set(CPACK_PACKAGE_VENDOR "The Brassmark developers")
set(CPACK_PACKAGE_CONTACT "Brassmark maintainers <maintainers@brassmark.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "master key systems and the records of every key")
# The package's long description, wrapped as dpkg shows it (lines under 80 characters).
set(CPACK_PACKAGE_DESCRIPTION
    "Brassmark designs master-keyed pin-tumbler lock systems for locksmiths.
It generates every key bitting of a system from a few parameters, lays the
keys out on pages with their level masters, and keeps labels, doors, key
users, issued units and pinning charts in one database file. brassmark-cli
does the same work from scripts.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
# Installed as root would install it (DESTDIR under the package's /usr prefix), so that the
# settings go to /etc as on any installation under /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://brassmark.org/)
# The libraries come from the programs (dpkg-shlibdeps); the plugins Qt loads at run time, the
# SQLite and PostgreSQL drivers and the fonts of the printed reports are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql")
# The installation's settings are the administrator's: an upgrade keeps a changed file.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/debian/conffiles
     CONTENT "/etc/brassmark.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
