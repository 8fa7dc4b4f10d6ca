# What the cross builds for Linux with Debian's compilers share.  The
# toolchain file that includes this names the machine first:
# CMAKE_SYSTEM_PROCESSOR, and triangle_triplet, the compilers' prefix.
set(CMAKE_SYSTEM_NAME Linux)

# C too, for GoogleTest, built here from its sources, whose project is C
# and C++.
set(CMAKE_C_COMPILER ${triangle_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triangle_triplet}-g++)

set(triangle_find_root /usr/${triangle_triplet})
include(${CMAKE_CURRENT_LIST_DIR}/find-in-root.cmake)
