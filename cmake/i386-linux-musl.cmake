# 32-bit x86 Linux on musl (Debian: g++-i686-linux-gnu and musl-dev:i386),
# which this machine's kernel runs as it is.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triangle_triplet i686-linux-gnu)
set(triangle_musl i386-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
