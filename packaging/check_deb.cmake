# Builds the Debian package the documented way (packaging/build-deb.sh, a build of its own
# for /usr) and checks it: the files a user needs are in it, under /usr and nowhere else,
# lintian finds no error and no warning, the control fields are declared, the man page and
# the launcher pass their linters, every file names the same version, and the launcher points
# into the package's own sound directory.
#   cmake -DSOURCE_DIR=... -DOUT_DIR=... -DVERSION=1.0.0 [-DTOOLKIT_LINKED_IN=ON] -P check_deb.cmake

cmake_minimum_required(VERSION 3.25)

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

set(PREFIX /usr)
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${SOURCE_DIR}/packaging/build-deb.sh" "${OUT_DIR}/build"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  fail("packaging/build-deb.sh failed:\n${out}")
endif()
file(GLOB debs "${OUT_DIR}/build/quorvane_${VERSION}_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  fail("expected one quorvane_${VERSION}_<arch>.deb in ${OUT_DIR}/build, found: ${debs}")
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
foreach(path IN LISTS paths)
  if(path MATCHES "^\\./usr/local(/|$)")
    fail("the package installs into /usr/local (${path}), which belongs to the local administrator")
  endif()
endforeach()
set(wanted bin/quorvane
           share/applications/org.example.Quorvane.desktop
           share/metainfo/org.example.Quorvane.metainfo.xml
           share/man/man1/quorvane.1.gz
           share/doc/quorvane/copyright
           share/doc/quorvane/changelog.gz
           share/doc/quorvane/quorvane-help.html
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
# dpkg-shlibdeps names the libraries the binary links. With FLTK and libstdc++ linked into the
# program (TOOLKIT_LINKED_IN), the X libraries FLTK calls are the program's own and neither
# FLTK's nor libstdc++'s package is needed.
if(TOOLKIT_LINKED_IN)
  set(needed_packages libpulse0 libsndfile1 libsystemd0 libx11-6 libxft2 libxinerama1 libxcursor1 libc6)
  set(unneeded_packages libfltk1.3 libstdc++6 libgcc-s1)
else()
  set(needed_packages libfltk1.3 libpulse0 libsndfile1 libsystemd0 libx11-6 libc6)
  set(unneeded_packages "")
endif()
foreach(lib IN LISTS needed_packages)
  if(NOT depends MATCHES "(^|, )${lib}([ ,]|$)")
    fail("Depends lacks ${lib}: ${depends}")
  endif()
endforeach()
foreach(lib IN LISTS unneeded_packages)
  string(REPLACE "+" "[+]" pattern "${lib}")
  if(depends MATCHES "(^|, )${pattern}([ ,]|$)")
    fail("Depends names ${lib}, though it is linked into the program: ${depends}")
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
if(NOT desktop MATCHES "\nExec=quorvane --notify\n")
  fail("the launcher does not run quorvane --notify from the PATH:\n${desktop}")
endif()

# --- lintian: no error and no warning -----------------------------------------------------
execute_process(COMMAND lintian --fail-on error,warning --tag-display-limit 0 "${deb}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "lintian:\n${out}")
if(NOT result EQUAL 0)
  fail("lintian found errors or warnings (exit ${result}):\n${out}${err}")
endif()

# --- the files as installed pass their own linters and name one version ---------------------
set(tree "${OUT_DIR}/tree")
file(MAKE_DIRECTORY "${tree}")
execute_process(COMMAND tar -xf "${OUT_DIR}/data.tar" -C "${tree}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  fail("could not unpack the package's files")
endif()
execute_process(COMMAND sh -c "gzip -dc '${tree}/usr/share/man/man1/quorvane.1.gz' | mandoc -Tlint -W style"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  fail("mandoc -Tlint on quorvane(1):\n${out}")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${tree}/usr/share/applications/org.example.Quorvane.desktop"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    fail("desktop-file-validate:\n${out}")
  endif()
endif()
execute_process(COMMAND "${tree}/usr/bin/quorvane" --version OUTPUT_VARIABLE said RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT said STREQUAL "quorvane ${VERSION}\n")
  fail("quorvane --version printed '${said}' (exit ${result}), the package is ${VERSION}")
endif()
execute_process(COMMAND sh -c "gzip -dc '${tree}/usr/share/man/man1/quorvane.1.gz' | head -n 1" OUTPUT_VARIABLE th)
if(NOT th MATCHES "^\\.TH QUORVANE 1 [0-9-]+ \"quorvane ${VERSION}\"")
  fail("the man page's title line names another version: ${th}")
endif()
file(READ "${tree}/usr/share/metainfo/org.example.Quorvane.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<release version=\"${VERSION}\"")
  fail("the metainfo's release is not ${VERSION}")
endif()
execute_process(COMMAND sh -c "gzip -dc '${tree}/usr/share/doc/quorvane/changelog.gz' | head -n 1" OUTPUT_VARIABLE entry)
if(NOT entry MATCHES "^quorvane \\(${VERSION}\\) ")
  fail("the changelog's last entry is not ${VERSION}: ${entry}")
endif()

message(STATUS "Depends: ${depends}")
message(STATUS "Recommends: ${recommends}")
