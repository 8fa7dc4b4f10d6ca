# Where a build for another machine finds what it builds with: libraries,
# headers and packages under `triangle_find_root` alone, never this
# machine's own; programs on this machine, as they run here.  Included by
# each toolchain once it has named triangle_find_root.
set(CMAKE_FIND_ROOT_PATH ${triangle_find_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
