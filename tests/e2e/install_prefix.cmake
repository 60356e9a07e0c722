# Installs the build tree into a fresh prefix inside the build tree, for the end-to-end
# tests: they run the program as installed, never from the build tree.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install into ${PREFIX} failed: ${result}")
endif()
if(NOT EXISTS "${PREFIX}/bin/quorvane")
  message(FATAL_ERROR "the install gave no ${PREFIX}/bin/quorvane")
endif()
