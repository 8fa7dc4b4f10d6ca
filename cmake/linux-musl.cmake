# What the builds on musl share: Debian's own compiler for the machine
# (gcc's C++ front end, with its headers) and Debian's musl-dev for it, in
# place of the machine's glibc.  The toolchain file that includes this
# names the machine first: CMAKE_SYSTEM_PROCESSOR; triangle_triplet, the
# compiler's prefix; and triangle_musl, the folder musl-dev puts the
# machine's headers and libraries in.
#
# The program is linked with musl's C library and the compiler's own
# support library alone.  Nothing of libstdc++ is linked, as Debian built
# it for glibc: a program that came to need any of it fails to link, as it
# does for anything of glibc, rather than pulling either in.
set(CMAKE_SYSTEM_NAME Linux)

# The project is C++ alone: no C compiler is named.
set(CMAKE_CXX_COMPILER ${triangle_triplet}-g++)

set(triangle_musl_include /usr/include/${triangle_musl})
set(triangle_musl_lib /usr/lib/${triangle_musl})
if(NOT EXISTS ${triangle_musl_lib}/libc.a)
    message(FATAL_ERROR "musl for ${triangle_musl} is not installed: ${triangle_musl_lib}/libc.a "
        "is missing (Debian: musl-dev, or musl-dev:ARCH for another architecture)")
endif()

# The compiler's own headers stay: libstdc++'s, which the program takes
# only header-only parts of, and gcc's (stddef.h, stdarg.h), in the
# compiler's order.  The C library's are musl's instead of glibc's.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
    OUTPUT_QUIET ERROR_VARIABLE searched RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot be run: is it installed?")
endif()
string(REGEX MATCH "search starts here:\n(.*)\nEnd of search list" searched "${searched}")
string(REPLACE "\n" ";" searched "${CMAKE_MATCH_1}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
    OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(include_flags "-nostdinc")
foreach(folder IN LISTS searched)
    string(STRIP "${folder}" folder)
    if(folder MATCHES "/c\\+\\+/")
        string(APPEND include_flags " -isystem ${folder}")
    endif()
endforeach()
string(APPEND include_flags " -isystem ${compiler_include} -isystem ${triangle_musl_include}")
# libstdc++'s headers were configured for glibc, and ask its version with
# a macro of glibc's, which musl has not: musl is no version of glibc.
string(APPEND include_flags " -include ${CMAKE_CURRENT_LIST_DIR}/musl-bridge.h")
# With no C++ runtime there is nothing to throw with, nor to unwind: on Arm
# every function would otherwise name the unwinder's personality routine.
set(CMAKE_CXX_FLAGS_INIT "${include_flags} -fno-exceptions")

# musl's start files (crt1.o, rcrt1.o for static-pie, crti.o, crtn.o)
# before glibc's; no default library; musl's C library by its path, so that
# no search can find glibc's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nodefaultlibs -B${triangle_musl_lib}/ ${triangle_static_pie_link}")
set(CMAKE_CXX_STANDARD_LIBRARIES
    "-Wl,--start-group ${triangle_musl_lib}/libc.a -lgcc -Wl,--end-group")

set(triangle_find_root ${triangle_musl_lib})
include(${CMAKE_CURRENT_LIST_DIR}/find-in-root.cmake)
