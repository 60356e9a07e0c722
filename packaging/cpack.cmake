# The Debian package, built with CPack: `cpack -G DEB` in the build tree.
#
# The package holds exactly what `cmake --install` puts under the install prefix, and the
# program has that prefix compiled in (it finds its help page there, and the launcher starts
# it in the sound directory there). So configure a packaging build with
# -DCMAKE_INSTALL_PREFIX=/usr; the package then installs under /usr as Debian expects.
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
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "always-on-top monitor for dial-up and point-to-point connections
 Quorvane follows a connection that NetworkManager reports (mobile broadband,
 PPPoE, VPN, or any type chosen on the command line) through its states in a
 small always-on-top window. It turns a beacon and lights TX and RX while bytes
 move, counts on-line time in the window, its caption and the task bar, plays
 sound cues, hangs up on a click, and can hang up after a number of minutes and
 power the computer off after a call, each behind a ten-second countdown.")
# The libraries the binary links come from dpkg-shlibdeps; what it only talks to or runs
# (the sound server, NetworkManager, the help opener, the font it draws with) is
# recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at the first cue rather than linked, so dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpulse0, libsndfile1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, network-manager, xdg-utils, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

if(QUORVANE_TESTS)
  # Builds the package from this build tree and checks what it holds.
  find_program(QUORVANE_DPKG_DEB dpkg-deb)
  find_program(QUORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(QUORVANE_DPKG_DEB AND QUORVANE_DPKG_SHLIBDEPS)
    add_test(NAME package_deb
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DOUT_DIR=${CMAKE_BINARY_DIR}/packaging-test
                     -DPREFIX=${CMAKE_INSTALL_PREFIX} -DVERSION=${PROJECT_VERSION}
                     -P ${CMAKE_CURRENT_LIST_DIR}/check_deb.cmake)
    set_tests_properties(package_deb PROPERTIES TIMEOUT 600 LABELS packaging)
  else()
    message(STATUS "Package test left out: dpkg-deb or dpkg-shlibdeps is missing (dpkg-dev)")
  endif()
endif()
