# Installs the build tree BUILD_DIR into PREFIX and checks that the program
# and its manual page are where a user looks for them, that the installed
# program draws, and that it needs no shared library when STATIC.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()

foreach(file bin/triangle share/man/man1/triangle.1)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "${file} was not installed")
    endif()
endforeach()

file(WRITE "${PREFIX}/height" "2\n")
execute_process(COMMAND "${PREFIX}/bin/triangle" INPUT_FILE "${PREFIX}/height"
    OUTPUT_VARIABLE drawn RESULT_VARIABLE status)
set(expected "Please input the height of triangle: *\n***\n")
if(NOT status EQUAL 0 OR NOT drawn STREQUAL expected)
    message(FATAL_ERROR "the installed program wrote \"${drawn}\" and ended with ${status}")
endif()

# What the package declares it depends on comes from the same libraries.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PREFIX}/bin/triangle"
    RESOLVED_DEPENDENCIES_VAR found UNRESOLVED_DEPENDENCIES_VAR missing)
if(STATIC AND (found OR missing))
    message(FATAL_ERROR "the program is to be static, and needs ${found} ${missing}")
elseif(NOT STATIC AND NOT found)
    message(FATAL_ERROR "the program is to be linked dynamically, and needs no library")
endif()

file(READ "${PREFIX}/share/man/man1/triangle.1" page)
if(NOT page MATCHES "^\\.TH TRIANGLE 1")
    message(FATAL_ERROR "the manual page does not start with its title line")
endif()
