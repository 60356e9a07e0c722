# The Debian package, built with CPack. packaging/build-deb.sh is the way to make one: it
# configures a build of its own for /usr with Debian's hardening flags, whatever the prefix of
# the development build, and runs cpack there.
#
# The package holds exactly what `cmake --install` puts under the install prefix, and the
# program has that prefix compiled in (it finds its help page there, and the launcher starts
# it in the sound directory there).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "The Quorvane developers <dev@quorvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "always-on-top monitor for dial-up and point-to-point connections")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quorvane developers <dev@quorvane.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvane.example.org/")
# CPack puts the summary on the Description line itself and indents every line of this text
# by one blank, so the text starts with the first paragraph and its lines are not indented.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvane follows a connection that NetworkManager reports (mobile broadband,
PPPoE, VPN, or any type chosen on the command line) through its states in a
small always-on-top window. It turns a beacon and lights TX and RX while bytes
move, counts on-line time in the window, its caption and the task bar, plays
sound cues, hangs up on a click, and can hang up after a number of minutes and
power the computer off after a call, each behind a ten-second countdown.")
# The libraries the binary links come from dpkg-shlibdeps; what it only talks to or runs
# (the sound server, NetworkManager, the help opener, the font it draws with) is
# recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at the first cue or after the first paint rather than linked, so dpkg-shlibdeps does
# not see them. sd-bus's object tables of version 243 are what the program makes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpulse0, libsndfile1, libsystemd0 (>= 243)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, network-manager, xdg-utils, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The documentation Debian wants with every package: the machine-readable copyright file and
# the changelog, compressed. The changelog's date is the release date in RFC 2822 form.
execute_process(COMMAND date -u -R -d "${QUORVANE_RELEASE_DATE} 12:00:00 UTC" OUTPUT_VARIABLE QUORVANE_CHANGELOG_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(quorvane_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)

if(QUORVANE_TESTS)
  # Builds the package the documented way (its own build for /usr from this source tree) and
  # checks what it holds, with lintian.
  find_program(QUORVANE_DPKG_DEB dpkg-deb)
  find_program(QUORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(QUORVANE_LINTIAN lintian)
  if(QUORVANE_DPKG_DEB AND QUORVANE_DPKG_SHLIBDEPS AND QUORVANE_LINTIAN)
    add_test(NAME package_deb
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT_DIR=${CMAKE_BINARY_DIR}/packaging-test
                     -DVERSION=${PROJECT_VERSION} -DTOOLKIT_LINKED_IN=${QUORVANE_FLTK_ARCHIVE_USED} -P ${CMAKE_CURRENT_LIST_DIR}/check_deb.cmake)
    set_tests_properties(package_deb PROPERTIES TIMEOUT 900 LABELS packaging)
  else()
    message(STATUS "Package test left out: dpkg-deb, dpkg-shlibdeps (dpkg-dev) or lintian is missing")
  endif()
endif()
