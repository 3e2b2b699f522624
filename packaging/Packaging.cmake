# The Debian package: `cpack -G DEB` in the build tree makes
# jingler_VERSION_ARCH.deb from the install rules, with the program
# stripped, its library dependencies found by dpkg-shlibdeps, and the
# copyright file and changelog where Debian keeps them.
include(GNUInstallDirs)

set(JINGLER_PACKAGE_MAINTAINER "The Jingler developers <jingler@users.noreply.github.com>"
  CACHE STRING "The Debian package's Maintainer field")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/jingler)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${doc_dir})
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT changelog.gz
  COMMAND ${GZIP} -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > changelog.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(jingler_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jingler)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${JINGLER_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sound board for live operators")
set(CPACK_PACKAGE_DESCRIPTION
  "Jingler is a desktop sound board for theatre, radio and events. Eight
slots each hold a wave file in memory and play it at a press of their
button or digit key, mixed on eight channels: endless loops, a timed
loop that replays a slot after a set pause, QUIET! to silence everything,
and a safety lock that keeps editing and exiting out of reach.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the shared libraries: the fonts the windows are laid out for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/jingler/jingler")
# Files and folders as Debian installs them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
