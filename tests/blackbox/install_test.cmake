# Installs the build tree BUILD_DIR into PREFIX and checks what a user and a
# package get: the program, stripped when STRIPPED, needing no shared library
# when STATIC, and drawing; the manual page of VERSION, compressed with GZIP
# when it was given; and the copyright file and changelog.
#
# cmake --install lists what it installed in the build tree's
# install_manifest.txt: the one the user's own install wrote is put back as
# it was, or none left where there was none.  It is moved aside, not
# copied, as one that `sudo cmake --install` wrote cannot be written over.
file(REMOVE_RECURSE "${PREFIX}")
set(manifest "${BUILD_DIR}/install_manifest.txt")
set(users_manifest "${PREFIX}-users-manifest.txt")
file(REMOVE "${users_manifest}")
if(EXISTS "${manifest}")
    file(RENAME "${manifest}" "${users_manifest}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(EXISTS "${users_manifest}")
    file(RENAME "${users_manifest}" "${manifest}")
else()
    file(REMOVE "${manifest}")
endif()
if(failed)
    message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()

set(program "${PREFIX}/bin/triangle")
if(GZIP)
    set(manual_page share/man/man1/triangle.1.gz)
    set(changelog share/doc/triangle/changelog.gz)
else()
    set(manual_page share/man/man1/triangle.1)
    set(changelog share/doc/triangle/changelog)
endif()
foreach(file bin/triangle ${manual_page} ${changelog} share/doc/triangle/copyright)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "${file} was not installed")
    endif()
endforeach()

file(WRITE "${PREFIX}/height" "2\n")
execute_process(COMMAND "${program}" INPUT_FILE "${PREFIX}/height"
    OUTPUT_VARIABLE drawn RESULT_VARIABLE status)
set(expected "Please input the height of triangle: *\n***\n")
if(NOT status EQUAL 0 OR NOT drawn STREQUAL expected)
    message(FATAL_ERROR "the installed program wrote \"${drawn}\" and ended with ${status}")
endif()

if(STRIPPED)
    execute_process(COMMAND "${NM}" "${program}" OUTPUT_VARIABLE symbols ERROR_VARIABLE said)
    if(NOT said MATCHES "no symbols")
        message(FATAL_ERROR "the installed program is not stripped")
    endif()
endif()

# What the package declares it depends on comes from the same libraries.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${program}"
    RESOLVED_DEPENDENCIES_VAR found UNRESOLVED_DEPENDENCIES_VAR missing)
if(STATIC AND (found OR missing))
    message(FATAL_ERROR "the program is to be static, and needs ${found} ${missing}")
elseif(NOT STATIC AND NOT found)
    message(FATAL_ERROR "the program is to be linked dynamically, and needs no library")
endif()

if(GZIP)
    execute_process(COMMAND "${GZIP}" -dc "${PREFIX}/${manual_page}" OUTPUT_VARIABLE page)
else()
    file(READ "${PREFIX}/${manual_page}" page)
endif()
if(NOT page MATCHES "^\\.TH TRIANGLE 1")
    message(FATAL_ERROR "the manual page does not start with its title line")
endif()
# The page's version, and the zip it names, are the project's.
string(REPLACE "." "\\." version "${VERSION}")
if(NOT page MATCHES "^[^\n]*\"triangle ${version}\"" OR
    NOT page MATCHES "triangle\\\\-${version}\\\\-win32\\.zip")
    message(FATAL_ERROR "the manual page is not of version ${VERSION}")
endif()
