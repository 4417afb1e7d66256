# `cmake --install` and the Debian packages. Component `fenestrix` (the workstation program): the
# program directory under <prefix>/lib/fenestrix (the binary with Template/, PrintTemplate/ and
# Sound/ beside it, as in build/bin), a launcher <prefix>/bin/fenestrix, the menu entry and the icon
# in the hicolor theme. Component `board` (package fenestrix-board, for the shop's server): the
# message-board web server, its systemd unit and its settings template.
set(FENESTRIX_INSTALL_DIR lib/fenestrix CACHE STRING "The program directory, relative to the prefix")
# Installing (and packaging) needs only the installed targets, which scripts/package.sh builds;
# it must not build the tests and benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME fenestrix)
install(TARGETS fenestrix fenestrix-hashpw fenestrix-writeconfig RUNTIME DESTINATION ${FENESTRIX_INSTALL_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/programdir/ DESTINATION ${FENESTRIX_INSTALL_DIR})
install(DIRECTORY DESTINATION ${FENESTRIX_INSTALL_DIR}/PrintTemplate)
# Marks the installed copy: its settings live per user (SettingsDirFor in src/base/appconfig.h).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/PerUserSettings.txt DESTINATION ${FENESTRIX_INSTALL_DIR})

# The launcher is a relative symbolic link, so the program finds its directory through it.
file(RELATIVE_PATH FENESTRIX_LAUNCHER_TARGET /prefix/bin /prefix/${FENESTRIX_INSTALL_DIR}/fenestrix)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(CREATE_LINK ${FENESTRIX_LAUNCHER_TARGET} ${CMAKE_BINARY_DIR}/launcher/fenestrix SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/launcher/fenestrix DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/fenestrix.desktop DESTINATION share/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/fenestrix-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME fenestrix.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/fenestrix.svg DESTINATION share/icons/hicolor/scalable/apps)
# What a shop's database administrator needs on the server side.
install(FILES ${CMAKE_SOURCE_DIR}/sql/schema.sql ${CMAKE_SOURCE_DIR}/docs/admin-guide.md
        DESTINATION share/doc/fenestrix)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/fenestrix)

# The board server. Its settings hold a database password: the package's postinst copies the
# template to /etc/fenestrix-board.ini readable by the service user only; the unit is not enabled.
install(TARGETS fenestrix-board RUNTIME DESTINATION bin COMPONENT board)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/board/fenestrix-board.service DESTINATION lib/systemd/system
        COMPONENT board)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/board/fenestrix-board.ini DESTINATION share/fenestrix-board
        COMPONENT board)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/docs/admin-guide.md
        DESTINATION share/doc/fenestrix-board COMPONENT board)
# The shop server's other duties: the schema that makes and updates the database (outside
# /usr/share/doc, which minimal systems leave out), the nightly dump and the restore with their
# settings template (postinst copies it to /etc/fenestrix/backup.cnf, root only) and a systemd
# service and timer (installed, not enabled).
install(FILES ${CMAKE_SOURCE_DIR}/sql/schema.sql ${CMAKE_SOURCE_DIR}/packaging/board/backup.cnf
        DESTINATION share/fenestrix-board COMPONENT board)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/backup.sh DESTINATION sbin RENAME fenestrix-backup COMPONENT board)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/restore.sh DESTINATION sbin RENAME fenestrix-restore COMPONENT board)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/board/fenestrix-backup.service
        ${CMAKE_SOURCE_DIR}/packaging/board/fenestrix-backup.timer DESTINATION lib/systemd/system COMPONENT board)

# The menu entry must satisfy the freedesktop checker.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(BUILD_TESTING AND DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/packaging/fenestrix.desktop)
endif()
# The two packages as scripts/package.sh makes them: files, modes, dependencies, scripts.
find_program(DPKG_DEB dpkg-deb)
if(BUILD_TESTING AND DPKG_DEB)
  add_test(NAME debian_packages COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/check-packages.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(debian_packages PROPERTIES TIMEOUT 300 SKIP_REGULAR_EXPRESSION "^SKIP:")
endif()

# The Debian packages: scripts/package.sh -> fenestrix_<version>_amd64.deb and
# fenestrix-board_<version>_amd64.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fenestrix)
set(CPACK_PACKAGE_VENDOR "Fenestrix")
set(CPACK_PACKAGE_CONTACT "Fenestrix developers <fenestrix@example.invalid>")
# Each package's summary is the first line of its component's description (with a summary of
# its own CPack would put that one first in both).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL fenestrix board)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_FENESTRIX_PACKAGE_NAME fenestrix)
set(CPACK_COMPONENT_FENESTRIX_DESCRIPTION "Processing orders for a door-and-window fabrication shop
Desktop client for a door-and-window fabrication shop: processing orders,
review, arrivals, material requisitions, searches, printing and a message board, all kept in one
MariaDB/MySQL database shared by every workstation.")
# Not found by the library scan: the Chinese faces the windows are drawn with, the Chinese texts of
# Qt's standard dialog buttons, and the X11 platform plugin without which no window opens (only a
# Recommends of Qt's GUI library, so --no-install-recommends would leave it out).
set(CPACK_DEBIAN_FENESTRIX_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-arphic-ukai, qt6-translations-l10n, qt6-qpa-plugins")
set(CPACK_DEBIAN_FENESTRIX_PACKAGE_SUGGESTS "mariadb-server, fenestrix-board")

set(CPACK_DEBIAN_BOARD_PACKAGE_NAME fenestrix-board)
set(CPACK_DEBIAN_BOARD_PACKAGE_SECTION web)
set(CPACK_COMPONENT_BOARD_DESCRIPTION "Message board, backups and schema for a Fenestrix shop server
The shop server's web page that lists the messages Fenestrix workstations post, newest first,
and serves the version file of their update check, run as a systemd service under its own user;
the database schema; fenestrix-backup, a nightly consistent dump of the shop's database by a
systemd timer, and fenestrix-restore, which loads a dump without ever leaving a half-made database.")
set(CPACK_DEBIAN_BOARD_PACKAGE_DEPENDS "adduser, mariadb-client | default-mysql-client, gzip")
set(CPACK_DEBIAN_BOARD_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/board/postinst ${CMAKE_SOURCE_DIR}/packaging/board/prerm
    ${CMAKE_SOURCE_DIR}/packaging/board/postrm)
set(CPACK_DEBIAN_BOARD_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
