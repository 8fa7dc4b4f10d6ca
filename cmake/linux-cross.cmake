# What the cross builds for Linux with Debian's compilers share.  The
# toolchain file that includes this names the machine first:
# CMAKE_SYSTEM_PROCESSOR, and triangle_triplet, the compilers' prefix.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${triangle_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triangle_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triangle_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
