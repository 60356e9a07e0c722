# Builds the Debian package from a build tree and checks it: the files a user needs are in
# it, under the install prefix and nowhere else, the control fields are declared, and the
# launcher points into the package's own sound directory.
#   cmake -DBUILD_DIR=... -DOUT_DIR=... -DPREFIX=/usr -DVERSION=1.0.0 -P check_deb.cmake

cmake_minimum_required(VERSION 3.25)

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(COMMAND cpack -G DEB -B "${OUT_DIR}" --config "${BUILD_DIR}/CPackConfig.cmake"
                WORKING_DIRECTORY "${BUILD_DIR}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  fail("cpack failed:\n${out}")
endif()
file(GLOB debs "${OUT_DIR}/quorvane_${VERSION}_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  fail("expected one quorvane_${VERSION}_<arch>.deb in ${OUT_DIR}, found: ${debs}")
endif()
list(GET debs 0 deb)
message(STATUS "package: ${deb}")

# --- contents ---------------------------------------------------------------------------
execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  fail("dpkg-deb -c failed")
endif()
string(REGEX MATCHALL "\\./[^\n ]*" paths "${listing}")
string(REGEX REPLACE "^/" "" root "${PREFIX}")
set(wanted bin/quorvane
           share/applications/org.example.Quorvane.desktop
           share/metainfo/org.example.Quorvane.metainfo.xml
           share/quorvane/quorvane-help.html
           share/icons/hicolor/32x32/apps/quorvane.png
           share/icons/hicolor/48x48/apps/quorvane.png
           share/icons/hicolor/16x16/apps/quorvane.png)
foreach(cue Dial Auth AuthOk Online Hangup SndRcv Remind AutoHu)
  list(APPEND wanted share/quorvane/sounds/${cue}.wav)
endforeach()
foreach(file IN LISTS wanted)
  if(NOT "./${root}/${file}" IN_LIST paths)
    fail("the package lacks /${root}/${file}; it holds:\n${listing}")
  endif()
endforeach()
if(NOT "./${root}/share/man/man1/quorvane.1" IN_LIST paths AND NOT "./${root}/share/man/man1/quorvane.1.gz" IN_LIST paths)
  fail("the package lacks the man page quorvane(1); it holds:\n${listing}")
endif()
foreach(path IN LISTS paths)
  # The directories leading to the prefix (./usr/ for /usr/local) are listed too.
  string(FIND "./${root}/" "${path}" leading)
  if(leading EQUAL 0)
    continue()
  endif()
  if(NOT path MATCHES "^\\./(${root}(/.*)?)?$")
    fail("the package installs ${path}, outside the prefix /${root}")
  endif()
endforeach()

# --- control fields -----------------------------------------------------------------------
function(field name out)
  execute_process(COMMAND dpkg-deb -f "${deb}" ${name} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
field(Package package)
field(Version version)
field(Maintainer maintainer)
field(Depends depends)
field(Recommends recommends)
if(NOT package STREQUAL "quorvane" OR NOT version STREQUAL "${VERSION}")
  fail("package ${package} version ${version}, expected quorvane ${VERSION}")
endif()
if(NOT maintainer STREQUAL "The Quorvane developers <dev@quorvane.example.org>")
  fail("Maintainer is '${maintainer}'")
endif()
# dpkg-shlibdeps names the libraries the binary links.
foreach(lib libfltk1.3 libpulse0 libsndfile1 libsystemd0 libx11-6 libc6)
  if(NOT depends MATCHES "(^|, )${lib}([ ,]|$)")
    fail("Depends lacks ${lib}: ${depends}")
  endif()
endforeach()
if(NOT recommends STREQUAL "pulseaudio | pipewire-pulse, network-manager, xdg-utils, fonts-liberation2")
  fail("Recommends is '${recommends}'")
endif()

# --- the launcher starts the program where its cues are -----------------------------------
execute_process(COMMAND dpkg-deb --fsys-tarfile "${deb}" OUTPUT_FILE "${OUT_DIR}/data.tar")
execute_process(COMMAND tar -xOf "${OUT_DIR}/data.tar" "./${root}/share/applications/org.example.Quorvane.desktop"
                OUTPUT_VARIABLE desktop RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT desktop MATCHES "\nPath=/${root}/share/quorvane/sounds\n")
  fail("the launcher does not start the program in /${root}/share/quorvane/sounds:\n${desktop}")
endif()
if(NOT desktop MATCHES "\nExec=quorvane[ \n]")
  fail("the launcher does not run quorvane from the PATH:\n${desktop}")
endif()
message(STATUS "Depends: ${depends}")
message(STATUS "Recommends: ${recommends}")
