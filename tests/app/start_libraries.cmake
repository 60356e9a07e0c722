# Checks the libraries the executable loads at start: libpulse and libsndfile are opened at
# the first cue and libsystemd after the first paint, so none of them may be among them; libX11 must be (or the list was not read). With
# TOOLKIT_LINKED_IN on, FLTK, libstdc++ and libgcc are part of the executable and none of
# their shared libraries may be needed.
#   cmake -DPROGRAM=path/to/quorvane -DREADELF=readelf [-DTOOLKIT_LINKED_IN=ON] -P start_libraries.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed (${status})")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" entries "${dynamic}")
set(needed "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]*)\\]" "\\1" name "${entry}")
  list(APPEND needed ${name})
endforeach()
message(STATUS "loaded at start: ${needed}")
if(NOT needed MATCHES "libX11\\.so")
  message(FATAL_ERROR "no libX11 among the needed libraries: ${needed}")
endif()
foreach(name IN LISTS needed)
  if(name MATCHES "^lib(pulse|pulse-simple|sndfile)\\.so")
    message(FATAL_ERROR "${name} is loaded at start; a function the cue player calls is missing from "
                        "app/sound_library_calls.cpp")
  endif()
  if(name MATCHES "^libsystemd\\.so")
    message(FATAL_ERROR "${name} is loaded at start; a function the program calls in sd-bus is missing "
                        "from app/bus_library_calls.cpp")
  endif()
  if(TOOLKIT_LINKED_IN AND name MATCHES "^lib(fltk|stdc\\+\\+|gcc_s)\\.so")
    message(FATAL_ERROR "${name} is loaded at start, though FLTK and libstdc++ are linked in")
  endif()
endforeach()
