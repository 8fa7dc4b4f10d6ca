# Cross-compiles for 32-bit Windows with the mingw-w64 toolchain
# (Debian: g++-mingw-w64-i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(triangle_find_root /usr/i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/find-in-root.cmake)

# A console program that needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
